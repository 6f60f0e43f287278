/*
 * Runs the game engine inside a test: a temporary game folder is filled with links and files of
 * the test's own, the current directory moves there, and the game system starts on it. Each
 * constructor fills the folder before calling initialize, because the engine reads it at startup.
 * Tests then start a match or a screen, step it by frames and end its flow. Engine calls on that
 * path go through guarded, which turns a thrown text into false and a stored failure message.
 * Matches share the one global system, so nextMatch relies on the teams an earlier begin left
 * there.
 */
#include "match/matchrig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/minputsystem.h"
#include "engine/support/mlogger.h"
#include "support/ringtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace {

// The game path must end with a slash, since the file name is appended directly. A file that
// cannot be opened gives an empty configuration.
QByteArray configuration(const QString& game)
{
    QFile file(game + QStringLiteral("data/mugen.cfg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* const c_select = "[Characters]\nraptor\n[ExtraStages]\n[Options]\narcade.maxmatches = 6\nteam.maxmatches = 4\n";

// The text thrown with the game's error lines and the last log lines.
std::string report(const char* text)
{
    std::string out = text;
    if (Engine::g_system)
        out += EngineTest::ringText(Engine::g_system->errorRing);
    const std::string log = EngineTest::ringText(Engine::MLogger::clipboard());
    // Keeps the last 3000 characters: a log of 5000 is cut from position 2000, a shorter one is
    // kept whole.
    return out + "\n" + log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
}

} // namespace

MatchRig::MatchRig(const QString& content, const QString& corpus)
    : MatchRig(content, corpus, Setup())
{
}

// The configuration is written when m_folder is built, so the motif is settled before anything is
// linked.
MatchRig::MatchRig(const QString& content, const QString& corpus, const Setup& setup)
    : m_folder(FlowTest::configText("[Options]\nmotif = " + setup.motif
                                    + "\n[Config]\nGameWidth = 320\nGameHeight = 240\nHelperMax = 56\n"
                                    // The select definition names no stage: matches it starts take this one.
                                    "[Debug]\nStartStage = stages/pacman.def\n"
                                    // Sounds have player channels when sound is on.
                                    "[Sound]\nWavChannels = 12\n"))
    , m_previousFolder(QDir::currentPath())
{
    linkSet(content, true);
    linkSet(corpus, false);
    // Written after linkSet, which leaves the set's own select.def out so that this one can take
    // its place.
    m_folder.write(QStringLiteral("data/3S/select.def"), c_select);
    if (!setup.motif.startsWith("data/3S/")) {
        // The motif "data/nf/system.def" gives the pack "data/nf", linked as one folder from the
        // corpus.
        const QString pack = QFileInfo(QString::fromLatin1(setup.motif)).path();
        m_folder.link(pack, corpus + QLatin1Char('/') + pack);
        m_folder.link(QStringLiteral("data/fight.sff"), corpus + QStringLiteral("/data/fight.sff"));
        m_folder.write(QStringLiteral("data/select.def"), c_select);
    }
    // Comes after the links and before the engine starts, so the startup already sees these files.
    for (const auto& file : setup.files)
        m_folder.write(file.first, file.second);
    initialize(setup.sound);
}

MatchRig::MatchRig(const DefaultGameFolder& folders)
    : m_folder(configuration(folders.game))
    , m_previousFolder(QDir::currentPath())
{
    // As in configuration, folders.game brings its own trailing slash; the two character sets
    // below get one added.
    for (const char* folder : {"data", "font", "stages"})
        linkEntries(QLatin1String(folder), folders.game + QLatin1String(folder));
    linkEntries(QStringLiteral("chars"), folders.content + QStringLiteral("/chars"));
    linkEntries(QStringLiteral("chars"), folders.corpus + QStringLiteral("/chars"));
    initialize();
}

// A throw leaves m_started false and the reason in m_failure, so a constructor does not throw for
// a failed start; tests ask started() first.
void MatchRig::initialize(bool sound)
{
    // The engine resolves relative paths such as "stages/pacman.def" from here. The previous
    // folder was saved by the constructor, before this change.
    QDir::setCurrent(m_folder.path());
    try {
        const unsigned flags = Engine::StartSystemFonts | Engine::StartOptions | Engine::StartMotif
                               | Engine::StartPlayerExplods | (sound ? 0u : unsigned(Engine::StartSoundOff));
        Engine::MGameSystem::initialize(m_folder.path(), flags, nullptr);
        m_started = Engine::g_system != nullptr;
    } catch (const char* text) {
        m_failure = report(text);
    }
}

MatchRig::~MatchRig()
{
    // Tests the system itself and not m_started, so one left behind by an initialize that threw is
    // released too.
    if (Engine::g_system) {
        try {
            Engine::g_system->endGameFlow();
        } catch (const char*) {
        }
        Engine::g_system->release();
    }
    // Restored after the release, so the engine shuts down in the folder it ran in, and before
    // m_folder is destroyed, which happens after this body.
    QDir::setCurrent(m_previousFolder);
}

// Links entries one by one, so that two sets can share a folder such as chars/. Without withData a
// set gives its characters and stages alone. A folder the set lacks lists as empty and adds
// nothing.
void MatchRig::linkSet(const QString& set, bool withData)
{
    for (const char* folder : {"chars", "stages", "font", "data"}) {
        if (!withData && QByteArray(folder) != "chars" && QByteArray(folder) != "stages")
            continue;
        const QDir source(set + QLatin1Char('/') + QLatin1String(folder));
        for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString relative = QLatin1String(folder) + QLatin1Char('/') + entry.fileName();
            // This folder is made up file by file; linked whole, it would leave no place for a
            // select.def belonging to the rig. Its subfolders are not linked.
            if (entry.fileName() != QLatin1String("3S")) {
                m_folder.link(relative, entry.absoluteFilePath());
                continue;
            }
            // The screenpack's own folder, with the select definition of the test.
            for (const QFileInfo& file : QDir(entry.absoluteFilePath()).entryInfoList(QDir::Files)) {
                if (file.fileName() != QLatin1String("select.def"))
                    m_folder.link(relative + QLatin1Char('/') + file.fileName(), file.absoluteFilePath());
            }
        }
    }
}

// Every entry of the folder `from` linked under `folder`, but a configuration: the game
// folder has its own.
void MatchRig::linkEntries(const QString& folder, const QString& from)
{
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.fileName().compare(QLatin1String("mugen.cfg"), Qt::CaseInsensitive) != 0)
            m_folder.link(folder + QLatin1Char('/') + entry.fileName(), entry.absoluteFilePath());
    }
}

// Links the files at the top of the source folder, which must already be in the rig under chars/;
// subfolders are left out.
void MatchRig::characterFrom(const QString& name, const QString& from) const
{
    const QDir source(path() + QStringLiteral("/chars/") + from);
    for (const QFileInfo& file : source.entryInfoList(QDir::Files))
        m_folder.link(QStringLiteral("chars/") + name + QLatin1Char('/') + file.fileName(), file.absoluteFilePath());
}

// Steps take no arguments, so callers put theirs in members first. False with an empty failure()
// means the step itself refused; a caught text is reported there and stays until another replaces
// it. Exceptions of other types pass through.
bool MatchRig::guarded(bool (MatchRig::*step)())
{
    try {
        return (this->*step)();
    } catch (const char* text) {
        m_failure = report(text);
        return false;
    }
}

bool MatchRig::startMatch(const char* first, const char* second, const char* stage)
{
    return startTeamMatch(false, {first}, second, stage);
}

bool MatchRig::startTeamMatch(bool simul, const std::vector<const char*>& side1, const char* second,
                              const char* stage)
{
    m_simul = simul;
    m_chars.assign(side1.begin(), side1.end());
    // Side 2's character goes last, and begin depends on that: with two on side 1 the entries are
    // 0 and 1, and the opponent is 2.
    m_chars.emplace_back(second);
    m_stage = stage;
    // Without a started system the step is not run, since it dereferences g_system.
    return m_started && guarded(&MatchRig::begin);
}

bool MatchRig::beginScreen(int id)
{
    m_screen = id;
    return m_started && guarded(&MatchRig::beginFlow);
}

bool MatchRig::beginFlow()
{
    return Engine::g_system->beginGameFlow(Engine::MCommonLoop::ID(m_screen), false);
}

// Fills the character table from m_chars, lets setupMatchTeams build a one-against-one match of
// the first and last entries, then widens side 1 to the full team. With a single character on side
// 1, neither loop below runs.
bool MatchRig::begin()
{
    Engine::MGameSystem& s = *Engine::g_system;
    s.loop.ended = false;
    s.initChars();
    s.resetMatch();
    Engine::MCharacters& table = *s.characters;
    const int count = int(m_chars.size());
    for (int i = 0; i < count; ++i) {
        Engine::MCharacter& entry = table.chars[i];
        Engine::MCharacters::defFilePaths(m_chars[std::size_t(i)].constData(), entry.folder, entry.defFile);
        entry.availablePalettes = entry.freePalettes = 0xFFF;
    }
    table.count = count;
    if (!s.setupMatchTeams(0, count - 1, false))
        return false;
    Engine::MTeam& team = *s.teams[0];
    team.charTotal = count - 1;
    // Simul puts all characters into one member. Each extra starts as a copy of the first and gets
    // its own number and table index: c = 1 becomes player 3, c = 2 player 5, the odd numbers
    // being side 1's.
    for (int c = 1; m_simul && c < count - 1; ++c) {
        Engine::MTeamCharInfo& member = team.members[0];
        member.mode = Engine::MTeamCharInfo::Simul;
        member.charCount = count - 1;
        member.chars[c] = member.chars[0];
        member.chars[c].playerNo = 1 + 2 * c;
        member.chars[c].charIndex = c;
    }
    // Turns makes one member per character instead. The mode is set on member 0 before it is
    // copied, so the copies carry it, and just the table index differs.
    for (int m = 1; !m_simul && m < count - 1; ++m) {
        team.memberCount = count - 1;
        team.members[0].mode = Engine::MTeamCharInfo::Turns;
        team.members[m] = team.members[0];
        team.members[m].chars[0].charIndex = m;
    }
    s.copyLoadedEntries();
    s.matchStage = m_stage;
    return Engine::matchCommonLoop(s.loop) && s.startCommonLoop();
}

bool MatchRig::nextMatch()
{
    return m_started && guarded(&MatchRig::next);
}

// Unlike begin, leaves the character table, teams and stage alone, so a match must have been set
// up before.
bool MatchRig::next()
{
    Engine::MGameSystem& s = *Engine::g_system;
    s.loop.ended = false;
    s.copyLoadedEntries();
    return Engine::matchCommonLoop(s.loop) && s.startCommonLoop();
}

// One frame takes as many flow steps as the loop needs to reach phase 8, which is then put back to
// 0 for the next call. A step returning false ends the run mid-frame.
bool MatchRig::frame()
{
    Engine::MGameSystem& s = *Engine::g_system;
    for (;;) {
        if (!s.stepGameFlow())
            return false;
        if (s.loop.phase == 8) {
            s.loop.phase = 0;
            return true;
        }
    }
}

bool MatchRig::runFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        // Each frame is guarded by itself, and the first that fails stops the rest. The system
        // must have started, as m_started is not checked here.
        if (!guarded(&MatchRig::frame))
            return false;
    }
    return true;
}

bool MatchRig::endFlow()
{
    return guarded(&MatchRig::end);
}

bool MatchRig::end()
{
    Engine::g_system->endGameFlow();
    return true;
}

// Sets every key it uses, pressed or released, on each call, so nothing stays held from an earlier
// frame, even when the player turns round and forward and back swap keys.
void MatchRig::scriptKeys(int f, const Engine::MPlayer& one)
{
    // Frame 250 gives t = 10, so forward is held again as in the first cycle.
    const int t = f % 120;
    const char back = one.facing == 1 ? 'a' : 'd';
    const char forward = back == 'a' ? 'd' : 'a';
    key(forward, t < 25);
    key(back, (t >= 25 && t < 50) || t >= 100);
    key('s', t >= 50 && t < 60);
    key('w', t >= 60 && t < 63);
    const char buttons[] = {'f', 'g', 'h', 'r', 't', 'y'};
    // Each button is down for a single frame, six frames apart: 'f' at 65, 'g' at 71, up to 'y' at
    // 95.
    for (int b = 0; b < 6; ++b)
        key(buttons[b], t == 65 + 6 * b);
    key('4', t == 100);
    key('7', t == 110);
}

void MatchRig::key(char name, bool pressed)
{
    // Small letters are passed by their capital's code, 'a' (97) as 'A' (65); digits go through
    // unchanged.
    Engine::MInputSystem::keyPressed(int(name >= 'a' && name <= 'z' ? name - 'a' + 'A' : name), 0, pressed);
}

// Null before the system or its player list exists, so callers that may run early have to check.
Engine::MPlayer* MatchRig::player(int slot) const
{
    return Engine::g_system && Engine::g_system->playerList ? Engine::g_system->playerList->at(slot) : nullptr;
}

void MatchRig::computerControlled(int level) const
{
    // Covers slots 1 and 2; further simul partners keep their own control.
    for (int slot = 1; slot <= 2; ++slot) {
        if (Engine::MPlayer* p = player(slot)) {
            p->ai.controlled = true;
            p->ai.difficulty = level;
        }
    }
}

const std::vector<const char*>& MatchRig::completeCharacters()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Entries with a slash name the DEF file, the others just the folder.
    static const std::vector<const char*> names = {"raptor",
                                                   "ryuu",
                                                   "sonic",
                                                   "2002_rugal",
                                                   "gilius",
                                                   "BlueMary_BC",
                                                   "Krizalid",
                                                   "iceman",
                                                   "Kintaro/kintaro.def",
                                                   "ChipsChallenge",
                                                   "DC/Nightwing/Nightwing.def",
                                                   "Foxy/foxy.def",
                                                   "bomberman",
                                                   "levi",
                                                   "alisson"};
    return names;
}

// Magneto has all its files, but its NotHitBy "SCA, HTP" is refused (HTP is no attack type).
const std::vector<const char*>& MatchRig::incompleteCharacters()
{
    static const std::vector<const char*> names = {
        "MARVEL/MVC_Magneto/MVC_Magneto.def", "TFGAF-HOMAM3-Troglodyte", "scrooge/scrooge.def", "jahlil",
        "mrho/Mrho.def", "DC/Ares/ares.def", "Sean/sean.def", "sf3chunli/sf3chunli.DEF", "K9999/k9999.def",
        "Gandalf/Gandalf.DEF", "zang"};
    return names;
}
