/*
 * Starts the engine on a game folder assembled from links to a fixture set, then ticks two
 * characters against each other in it. Relative names open against the current folder, so starting
 * a game switches to that folder and ending it switches back. Callers check started(), load
 * characters, call fight, then use run, or step for the players followed by advance. Engine errors
 * thrown while starting or ticking become test failures.
 */
#include "statemachine/fixturegame.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/support/criticalerror.h"

#include "support/ringtext.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace MachineTest {

namespace {

QString setPath(const char* root, const QString& relative)
{
    return QByteArray(root) == "corpus" ? KVTest::corpusPath(relative) : KVTest::fixturePath(relative);
}

// Every entry of the source folder linked into the game folder's folder of that name, unless
// it has one already.
void linkEntries(const FlowTest::GameFolder& folder, const QString& source, const QString& name)
{
    for (const QFileInfo& entry : QDir(source).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!QFileInfo::exists(folder.path() + name + "/" + entry.fileName()))
            folder.link(name + "/" + entry.fileName(), entry.absoluteFilePath());
    }
}

// The script of a fight: the basic holds and buttons in turn, then every command of the
// character for one tick each.
const char* const Basics[] = {"holdfwd", "holdfwd", "holdback", "x", "holddown", "a", "y", "holdup", "b", "z", "c", "s"};

} // namespace

StartedGame::StartedGame(const char* root)
    : folder(FlowTest::configText("[Config]\nGameWidth = 320\nGameHeight = 240\n[Sound]\nSound = 0\n"))
{
    for (const QString& name : {QStringLiteral("chars"), QStringLiteral("data")})
        linkEntries(folder, setPath(root, name), name);
    // Must follow the set's own data/, because linkEntries skips names already present: the
    // corpus's files win and set A's fill the gaps. For "content" this adds nothing.
    linkEntries(folder, KVTest::fixturePath(QStringLiteral("data")), QStringLiteral("data"));
    // Relative names of the game open against the current folder.
    previousFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // Catching the error lets the constructor complete, so the destructor still runs and restores
    // the current folder; started stays false.
    try {
        Engine::MGameSystem::initialize(folder.path(), Engine::StartSoundOff, nullptr);
        started = Engine::g_system != nullptr;
    } catch (const char* text) {
        ADD_FAILURE() << text;
    }
}

StartedGame::~StartedGame()
{
    if (Engine::g_system)
        Engine::g_system->release();
    QDir::setCurrent(previousFolder);
}

FixtureGame::FixtureGame(const char* root) : StartedGame(root) {}

FixtureGame::~FixtureGame()
{
    // The engine is still up here, as the base destructor releases it afterwards. Players go
    // before the character data they point to.
    clear();
    for (Engine::MCharacterData* data : m_loaded)
        data->release();
}

Engine::MCharacterData* FixtureGame::load(const std::string& folder, const std::string& def)
{
    Engine::MCharacterData* data = Engine::g_system->loadCharacter(("chars/" + folder + "/").c_str(), def.c_str());
    if (data)
        m_loaded.push_back(data);
    return data;
}

void FixtureGame::fight(Engine::MCharacterData* first, Engine::MCharacterData* second)
{
    // The tick count carries over from the previous fight, so the command script resumes where it
    // was.
    clear();
    Engine::MPlayer& a = place(1, first, 1);
    Engine::MPlayer& b = place(2, second, 2);
    a.enemy = &b;
    b.enemy = &a;
}

void FixtureGame::holdCommands(Engine::MPlayer& player, int tick) const
{
    for (auto& active : player.commandActive)
        active = false;
    const Engine::MCommands& commands = player.charData->commands;
    const int basics = int(sizeof Basics / sizeof Basics[0]);
    // A phase lasts 6 ticks. With the 12 basics and a labelCounter of 20 the cycle is 32 phases,
    // or 192 ticks: tick 13 is phase 2, "holdback", and tick 80 is phase 13, which is label 1.
    // Phase 12 gives label 0, which the check below leaves unheld.
    const int phase = (tick / 6) % (basics + commands.labelCounter);
    const int label = phase < basics ? commands.labelOf(Basics[phase]) : phase - basics;
    if (label > 0 && label < Engine::MPlayer::CommandCount)
        player.commandActive[label] = true;
}

bool FixtureGame::step(Engine::MPlayer& player, bool commands)
{
    if (commands && !player.isHelper)
        holdCommands(player, m_tick);
    try {
        tick(player);
    } catch (const char*) {
        ADD_FAILURE() << player.name << " at tick " << m_tick << " in state " << int(player.stateNo) << ": "
                      << Engine::g_lastError << "\n"
                      << EngineTest::ringText(Engine::g_system->errorRing);
        return false;
    }
    // The animation advances as the fight frame advances it, outside hit pause.
    if (player.hitPauseTime == 0)
        player.animState->tick();
    return true;
}

void FixtureGame::advance()
{
    // Kept out of step so that several players can be stepped within the same tick; the script and
    // the engine's clock move on together.
    ++m_tick;
    ++Engine::g_system->gameTick;
}

bool FixtureGame::run(int ticks, bool commands)
{
    Engine::MPlayerList& list = *Engine::g_system->playerList;
    for (int t = 0; t < ticks; ++t) {
        // list.last is read again for each slot, so a player added further up during the tick can
        // still get its turn in it.
        for (int slot = list.first; slot <= list.last; ++slot) {
            Engine::MPlayer* player = list.at(slot);
            if (player && player->active && !step(*player, commands))
                return false;
        }
        advance();
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> FixtureGame::characters(const char* root)
{
    std::vector<std::pair<std::string, std::string>> found;
    const QDir chars(setPath(root, QStringLiteral("chars")));
    for (const QString& name : chars.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(chars.filePath(name));
        QStringList defs = folder.entryList({QStringLiteral("*.def")}, QDir::Files, QDir::Name);
        const QString own = name + QStringLiteral(".def");
        // A folder Ryu with intro.def and ryu.def yields "Ryu.def", spelled as the folder is.
        // Without a match the first DEF by name is taken, and a folder with none is left out.
        const QString def = defs.contains(own, Qt::CaseInsensitive) ? own : defs.value(0);
        if (!def.isEmpty())
            found.emplace_back(name.toStdString(), def.toStdString());
    }
    return found;
}

} // namespace MachineTest
