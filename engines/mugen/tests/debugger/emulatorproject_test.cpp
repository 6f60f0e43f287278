// The emulator running character projects of the fixture sets: the project's character takes
// its place one past the select list (empty without a screenpack) and fights, and a line
// breakpoint on one of its trigger lines (or controllers) stops the frame there.
#include "debugger/testbreakpoint.h"
#include "support/gamefolder.h"
#include "support/projectfixture.h"
#include "support/projectgamefolder.h"
#include "support/ringtext.h"

#include "debugger/mdebugmodel.h"
#include "debugger/mdebugvalue.h"
#include "debugger/memulator.h"
#include "engine/flow/mgamerandom.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/support/mlogger.h"
#include "project/mproject.h"

#include "support/kvtest.h"
#include "support/modelrows.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Engine::g_system;

const char CommandFile[] = "chars/ryuu/ryuu.cmd";

// The 1-based number of the controller's nth "trigger1" line, from 1.
int triggerLine(const QString& path, const QByteArray& header, int nth)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    int seen = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed().toLower();
        if (line.startsWith(header.toLower()))
            seen = 0;
        else if (seen >= 0 && line.startsWith("trigger1") && ++seen == nth)
            return i + 1;
    }
    return 0;
}

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// The emulator on a game folder of the character's own, its project open.
class ProjectRun
{
public:
    ProjectRun(const QString& setRoot, const QString& definition)
        : folder(setRoot, definition)
    {
        QObject::connect(&emulator, &KV::BasicDebugger::interrupted, [this](bool) { ++interrupts; });
        QObject::connect(&emulator, &KV::BasicDebugger::exception, [this](const QString& text) { errors << text; });
        // The engine's log goes to the plug-in's emulator.
        QObject::connect(Engine::g_emulator, &KV::BasicDebugger::outputString, &emulator,
                         [this](const QString& text) { output += text; });
        emulator.m_gameDir = folder.path();
        emulator.m_initFlags = Engine::StartSystemFonts | Engine::StartOptions | Engine::StartPlayerExplods
                               | Engine::StartSoundOff;
        emulator.m_startId = Engine::MCommonLoop::Match;
        project.reset(ProjectTest::open(folder.characterDef()));
    }
    ~ProjectRun()
    {
        emulator.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ProjectRun(const ProjectRun&) = delete;
    ProjectRun& operator=(const ProjectRun&) = delete;

    ProjectGameFolder folder;
    MEmulator emulator;
    std::unique_ptr<KV::Project, ProjectTest::ProjectDeleter> project;
    int interrupts = 0;
    QStringList errors;
    QString output;
};

class EmulatorProject : public ::testing::Test, public ProjectRun
{
protected:
    EmulatorProject()
        : ProjectRun(KVTest::fixturePath({}), QStringLiteral("ryuu/ryuu.def"))
    {
    }
};

TEST_F(EmulatorProject, TheProjectsCharacterFightsFromItsOwnEntry)
{
    ASSERT_TRUE(project);
    ASSERT_TRUE(emulator.start(project.get()))
        << errors.join(QLatin1Char('\n')).toStdString() << EngineTest::ringText(Engine::MLogger::clipboard());
    // Without a screenpack the select list is empty: the project's entry is the first.
    const Engine::MCharacters& table = *g_system->characters;
    ASSERT_EQ(table.count, 0);
    const Engine::MCharacter* entry = table.entry(table.count);
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry->defFile, "ryuu");
    EXPECT_EQ(canonical(QString::fromLocal8Bit(entry->folder)),
              canonical(KVTest::fixturePath(QStringLiteral("chars/ryuu"))));
    for (int frame = 0; frame < 120; ++frame)
        emulator.stepFrame();
    EXPECT_TRUE(emulator.frameEnded());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Both sides run the project's character: the opponent is drawn only with start options.
    for (int slot : {1, 2}) {
        const Engine::MPlayer* player = g_system->playerList->at(slot);
        ASSERT_TRUE(player && player->charData) << slot;
        EXPECT_EQ(player->charData->charIndex, table.count) << slot;
    }
}

// The screenpack of set A under data/random, its select list naming the four characters of
// the set (EvilKen, a storyboard only, is not loaded).
void useRandomSelectList(ProjectRun& run)
{
    const QString content = KVTest::fixturePath({});
    run.folder.write(QStringLiteral("data/mugen.cfg"),
                     FlowTest::configText("[Options]\nmotif = data/random/system.def\n[Config]\nGameWidth = 320\n"
                                          "GameHeight = 240\n[Debug]\nStartStage = stages/pacman.def\n"));
    for (const QFileInfo& file : QDir(content + QStringLiteral("/data/3S")).entryInfoList(QDir::Files)) {
        if (file.fileName() != QLatin1String("select.def"))
            run.folder.link(QStringLiteral("data/random/") + file.fileName(), file.absoluteFilePath());
    }
    run.folder.write(QStringLiteral("data/random/select.def"),
                     "[Characters]\nryuu, stages/pacman.def\nsonic, stages/pacman.def\nraptor, stages/pacman.def\n"
                     "EvilKen, stages/pacman.def\n[ExtraStages]\n[Options]\narcade.maxmatches = 1,1,1,1,1,1,1,0,0,0\n"
                     "team.maxmatches = 4,1,1,0,0,0,0,0,0,0\n");
    for (const char* character : {"sonic", "raptor", "EvilKen"})
        run.folder.link(QStringLiteral("chars/") + QLatin1String(character),
                        content + QStringLiteral("/chars/") + QLatin1String(character));
    run.emulator.m_initFlags |= Engine::StartMotif;
}

TEST_F(EmulatorProject, RandomDrawsTheOpponentWithItsFirstPaletteSelfFightsItsSecond)
{
    ASSERT_TRUE(project);
    useRandomSelectList(*this);
    struct Case
    {
        int enemy;
        bool drawn;
        int palette;
    } cases[] = {{1, true, 0}, {0, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enemy);
        emulator.m_enemy = c.enemy;
        ASSERT_TRUE(emulator.start(project.get()))
            << errors.join(QLatin1Char('\n')).toStdString() << EngineTest::ringText(Engine::MLogger::clipboard());
        const Engine::MCharacters& table = *g_system->characters;
        ASSERT_GE(table.count, 3);
        // The run's seed fixes its draws: the match's first draw picks player 2.
        Engine::MGameRandom replay{};
        replay.seed(g_system->runSeed);
        std::int32_t drawn = -1;
        ASSERT_TRUE(replay.drawIndex(table.count, drawn));
        const Engine::MTeamCharInfo::Char& second = g_system->teams[1]->loadedMember.chars[0];
        EXPECT_EQ(second.charIndex, c.drawn ? drawn : table.count);
        EXPECT_EQ(second.palette, c.palette);
        EXPECT_EQ(g_system->teams[0]->loadedMember.chars[0].charIndex, table.count);
        for (int frame = 0; frame < 60; ++frame)
            emulator.stepFrame();
        const Engine::MPlayer* player = g_system->playerList->at(2);
        ASSERT_TRUE(player && player->charData);
        EXPECT_EQ(player->charData->charIndex, second.charIndex);
        EXPECT_EQ(player->palNo.value(), c.palette);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        emulator.stop();
    }
}

TEST_F(EmulatorProject, AHiddenPlayerLeavesTheTableOneEntryForTheProject)
{
    // As an export runs it: no select list is read, the one entry is the project's.
    ASSERT_TRUE(project);
    emulator.m_initFlags |= Engine::StartHidePlayer2;
    ASSERT_TRUE(emulator.start(project.get())) << errors.join(QLatin1Char('\n')).toStdString();
    const Engine::MCharacters& table = *g_system->characters;
    EXPECT_EQ(table.capacity, 1);
    EXPECT_EQ(table.count, 0);
    ASSERT_TRUE(table.entry(0));
    EXPECT_STREQ(table.entry(0)->defFile, "ryuu");
    EXPECT_FALSE(table.entry(1));
    for (int frame = 0; frame < 30; ++frame)
        emulator.stepFrame();
    EXPECT_TRUE(emulator.frameEnded());
    EXPECT_EQ(g_system->playerList->at(1)->charData->charIndex, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(EmulatorProject, ALineBreakpointStopsAtTheCharactersTriggerLine)
{
    ASSERT_TRUE(project);
    ASSERT_TRUE(emulator.start(project.get())) << errors.join(QLatin1Char('\n')).toStdString();
    // Statedef -1's "trigger1 = statetype != A" and the "trigger1 = ctrl" after it: standing
    // players reach both, the first before anything of its controller ran.
    for (int nth : {1, 2}) {
        const int line = triggerLine(KVTest::fixturePath(QString::fromLatin1(CommandFile)),
                                     "[State -1, Combo condition Check]", nth);
        ASSERT_GT(line, 0) << nth;
        TestBreakpoint breakpoint(QString(), 0, false, KV::BasicDebugger::Breakpoint::FileLine);
        breakpoint.m_file = folder.path() + QLatin1Char('/') + QLatin1String(CommandFile);
        breakpoint.m_line = line;
        ASSERT_TRUE(emulator.addBreakpoint(&breakpoint)) << nth;
        interrupts = 0;
        for (int frame = 0; frame < 300 && interrupts == 0; ++frame)
            emulator.stepFrame();
        ASSERT_EQ(interrupts, 1) << nth;
        EXPECT_FALSE(emulator.frameEnded()) << nth;
        EXPECT_GE(g_system->loop.phase, 2) << nth;
        EXPECT_LE(g_system->loop.phase, 4) << nth;
        QString file;
        unsigned at = 0;
        ASSERT_TRUE(emulator.currentCode(file, at)) << nth;
        EXPECT_EQ(canonical(file), canonical(KVTest::fixturePath(QString::fromLatin1(CommandFile))))
            << file.toStdString();
        EXPECT_EQ(at, unsigned(line)) << nth;
        // The same line of the other player, later in the same frame.
        emulator.stepFrame();
        EXPECT_EQ(interrupts, 2) << nth;
        EXPECT_TRUE(emulator.currentCode(file, at)) << nth;
        EXPECT_EQ(at, unsigned(line)) << nth;
        emulator.removeBreakpoint(&breakpoint);
        // The rest of the frame: each line's search starts at a frame's beginning.
        emulator.stepFrame();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(EmulatorProject, CommonStatesAreWhereTheGameFoundThem)
{
    // ryuu's folder has no common1.cns: the loader took the game's, and so does the debugger.
    ASSERT_TRUE(project);
    ASSERT_TRUE(emulator.start(project.get())) << errors.join(QLatin1Char('\n')).toStdString();
    QString file;
    unsigned at = 0;
    for (int step = 0; step < 500 && !file.endsWith(QLatin1String("common1.cns")); ++step) {
        emulator.stepInto();
        emulator.currentCode(file, at);
    }
    EXPECT_EQ(canonical(file), canonical(KVTest::fixturePath(QStringLiteral("data/common1.cns"))))
        << file.toStdString();
    EXPECT_GT(at, 0u);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Every character of both fixture sets that has its sprites and loads, as a project (not
// MVC_Magneto: its [State 3003] NotHitBy "SCA, HTP" is refused, as HTP is no attack type).
struct Character
{
    bool corpus;
    const char* definition;
};

const Character c_complete[] = {
    {false, "raptor/raptor.def"},       {false, "ryuu/ryuu.def"},         {false, "sonic/sonic.def"},
    {true, "2002_rugal/2002_rugal.def"}, {true, "gilius/gilius.def"},     {true, "BlueMary_BC/BlueMary_BC.def"},
    {true, "Krizalid/Krizalid.def"},    {true, "iceman/iceman.def"},      {true, "Kintaro/kintaro.def"},
    {true, "ChipsChallenge/ChipsChallenge.def"}, {true, "DC/Nightwing/Nightwing.def"}, {true, "Foxy/foxy.def"},
    {true, "bomberman/bomberman.def"},  {true, "levi/levi.def"},          {true, "alisson/alisson.def"},
    {true, "jahlil/jahlil.def"},        {true, "Syo Kirishima/Syo Kirishima.def"}, {true, "m2y/m2y.def"},
};

// Characters the loader cannot load from the sets: the file it names is missing (null: the
// sprite file; these have their text files only).
struct Unloadable
{
    const char* definition;
    const char* missing;
};

const Unloadable c_unloadable[] = {
    {"RAOH/RAOH.def", nullptr},     {"pingu11/pingu.def", nullptr},   {"DC/Ares/ares.def", nullptr},
    {"karnov/karnov.def", nullptr}, {"Chang/Chang.def", nullptr},     {"sf3_ken/sf3_ken.def", nullptr},
    {"Garfield/Garfield.def", nullptr}, {"zang/zang.def", nullptr},   {"Ralf/Ralf.def", nullptr},
    {"Kula_akof/Kula_akof.def", nullptr}, {"Gandalf/Gandalf.DEF", nullptr},
    {"SF3 Elena (Umihei)/SF3 Elena (Umihei).def", nullptr}, {"sf3chunli/sf3chunli.DEF", nullptr},
    {"Sean/sean.def", nullptr},     {"mrho/Mrho.def", nullptr},       {"Kyoudou_Senna/Kyoudou_Senna.def", nullptr},
    {"TheShockmasterVTE/TheShockmasterVTE.def", nullptr}, {"Honda_Tadakatsu/Honda_Tadakatsu.def", nullptr},
    {"SHIN/SHIN.def", nullptr},     {"K9999/k9999.def", nullptr},
    // Their DEFs name a common-states file of their own that the corpus left out.
    {"TFGAF-HOMAM3-Troglodyte/TFGAF-HOMAM3-Troglodyte.def", "Troglodytecommon1.cns"},
    {"scrooge/scrooge.def", "commonscrooge.cns"},
};


// The text of a file's 1-based line.
QString fileLine(const QString& path, unsigned line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll().split('\n').value(int(line) - 1)).trimmed();
}

// A line of player 1's that a breakpoint can take: the first trigger line the steps stand on
// (standing idle, a player runs the same lines every tick; every controller it picks stops
// before its first trigger line).
bool reachBreakableLine(ProjectRun& run, QString& file, unsigned& line)
{
    for (int step = 0; step < 3000; ++step) {
        run.emulator.stepInto();
        const Engine::MPlayer* player = g_system ? g_system->playerAt(g_system->loop.slot) : nullptr;
        if (!player || player->slot != 1 || !run.emulator.currentCode(file, line))
            continue;
        if (fileLine(file, line).startsWith(QLatin1String("trigger"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

MDebugModel& treeOf(const MEmulator& emulator)
{
    return *static_cast<MDebugModel*>(emulator.liveVariables());
}

// The top-level row of that name, or an invalid index.
QModelIndex topRow(const MDebugModel& tree, const QString& name)
{
    for (int row = 0; row < tree.rowCount(); ++row) {
        if (tree.itemName(row) == name)
            return tree.index(row, 0);
    }
    return QModelIndex();
}

QStringList rowNames(const MDebugModel& tree, const QModelIndex& parent)
{
    QStringList names;
    for (int row = 0; row < tree.rowCount(parent); ++row)
        names << tree.index(row, KV::VariablesModel::NameColumn, parent).data().toString();
    return names;
}

// The value cell of the row of that name under parent.
QVariant rowValue(const MDebugModel& tree, const QModelIndex& parent, const QString& name)
{
    const int row = rowNames(tree, parent).indexOf(name);
    return row >= 0 ? tree.index(row, KV::VariablesModel::ValueColumn, parent).data() : QVariant();
}

QVariant valueOf(const MEmulator& emulator, const char* name)
{
    const KV::Variable* value = emulator.variable(QString::fromLatin1(name));
    return value ? value->value() : QVariant();
}

// "trigger1 = ..." stands on trigger 1, "triggerAll = ..." on the triggerall lines.
QString triggerOf(const QString& line)
{
    const QString word = line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
    return word.startsWith(QLatin1String("trigger")) ? word : QString();
}

class ProjectCharacters : public ::testing::TestWithParam<Character>
{
};

TEST_P(ProjectCharacters, FightAndStopAtALineTheyReach)
{
    const Character& c = GetParam();
    ProjectRun run(c.corpus ? KVTest::corpusPath({}) : KVTest::fixturePath({}), QString::fromLatin1(c.definition));
    ASSERT_TRUE(run.project);
    ASSERT_TRUE(run.emulator.start(run.project.get()))
        << run.errors.join(QLatin1Char('\n')).toStdString() << EngineTest::ringText(Engine::MLogger::clipboard());
    for (int frame = 0; frame < 600; ++frame)
        run.emulator.stepFrame();
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(g_system->playerList->at(1)->charData->charIndex, g_system->characters->count);
    // The tree shows both sides with the game's values.
    const MDebugModel& tree = treeOf(run.emulator);
    EXPECT_GE(tree.rowCount(topRow(tree, QStringLiteral("players"))), 2);
    EXPECT_EQ(valueOf(run.emulator, "players[0].life").toInt(), int(g_system->playerList->at(1)->life));

    QString file;
    unsigned line = 0;
    ASSERT_TRUE(reachBreakableLine(run, file, line));
    TestBreakpoint breakpoint(QString(), 0, false, KV::BasicDebugger::Breakpoint::FileLine);
    breakpoint.m_file = file;
    breakpoint.m_line = int(line);
    ASSERT_TRUE(run.emulator.addBreakpoint(&breakpoint)) << file.toStdString() << ":" << line;
    run.interrupts = 0;
    for (int frame = 0; frame < 120 && run.interrupts == 0; ++frame)
        run.emulator.stepFrame();
    EXPECT_EQ(run.interrupts, 1) << file.toStdString() << ":" << line;
    QString at;
    unsigned atLine = 0;
    EXPECT_TRUE(run.emulator.currentCode(at, atLine));
    EXPECT_EQ(canonical(at), canonical(file));
    EXPECT_EQ(atLine, line);
    // The stop's trigger and line, and one row per line of the controller, this one among them.
    run.emulator.dumpStack();
    const QString trigger = triggerOf(fileLine(file, line));
    const QModelIndex machine = topRow(tree, QStringLiteral("state.machine"));
    EXPECT_EQ(rowValue(tree, machine, QStringLiteral("current.trigger")).toString(), trigger);
    EXPECT_EQ(rowValue(tree, machine, QStringLiteral("current.trigger.line")).toUInt(), line);
    const QString row = QStringLiteral("%1: %2").arg(trigger).arg(line);
    EXPECT_TRUE(rowNames(tree, machine).contains(row)) << row.toStdString() << " in "
                                                       << rowNames(tree, machine).join(QLatin1Char('|')).toStdString();
    run.emulator.removeBreakpoint(&breakpoint);
}

class UnloadableCharacters : public ::testing::TestWithParam<Unloadable>
{
};

// The run ends with the loader's message naming the file it could not read.
TEST_P(UnloadableCharacters, FailWithTheLoadersMessage)
{
    const Unloadable& c = GetParam();
    ProjectRun run(KVTest::corpusPath({}), QString::fromLatin1(c.definition));
    ASSERT_TRUE(run.project);
    const bool started = run.emulator.start(run.project.get());
    for (int frame = 0; started && frame < 60 && run.errors.isEmpty(); ++frame)
        run.emulator.stepFrame();
    ASSERT_EQ(run.errors.size(), 1);
    EXPECT_TRUE(run.errors.first().endsWith(QStringLiteral("Exit with an error.\n")));
    const QString missing = c.missing ? QRegularExpression::escape(QLatin1String(c.missing)) : QStringLiteral("[^\n]+\\.sff");
    const QRegularExpression message(QStringLiteral("Can't read file %1\n").arg(missing),
                                     QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(message.match(run.output).hasMatch()) << run.output.toStdString();
    // The exception says it too: the error dialog shows it.
    EXPECT_TRUE(message.match(run.errors.first()).hasMatch()) << run.errors.first().toStdString();
}

// A fixture match whose tree the model tester follows while it fills, changes and empties:
// player 1 enters a state that makes rows of a list come and go.
struct ComingAndGoing
{
    const char* definition;
    int state;
    // The top-level list that gains and loses rows.
    const char* list;
    // The newcomer's row that, set to 40 in the tree, lets it go sooner; null: none.
    const char* hurry;
    // Whether a view shows the newcomer with its references to players open while it lives.
    bool opened;
};

// Sonic's 5601 makes a helper that destroys itself at time 40; ryuu's win pose 181 makes
// balloon explods and removes them.
const ComingAndGoing c_comingAndGoing[] = {
    {"sonic/sonic.def", 5601, "players", "state.time", true},
    {"ryuu/ryuu.def", 181, "explods", nullptr, false},
};

// Opens the newcomer, its "parent" and "root" rows and, under "parent", the parent's own
// "root": rows shown under references, which must go before the player they show. Saves
// the view with "parent" open.
void openReferences(QTreeView& view, const QModelIndex& newcomer)
{
    using KVTest::rowNamed;
    const QAbstractItemModel& tree = *view.model();
    view.expand(newcomer.parent());
    view.expand(newcomer);
    const QModelIndex parent = rowNamed(tree, newcomer, QStringLiteral("parent"));
    const QModelIndex root = rowNamed(tree, newcomer, QStringLiteral("root"));
    ASSERT_TRUE(parent.isValid() && root.isValid());
    ASSERT_GT(tree.rowCount(parent), 50) << "the parent is a player";
    view.expand(parent);
    view.expand(root);
    view.expand(rowNamed(tree, parent, QStringLiteral("root")));
    view.scrollTo(parent, QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    QDir().mkpath(KVTest::outputPath());
    EXPECT_TRUE(view.grab().save(KVTest::outputPath(QStringLiteral("valuetree_helper_parent.png"))));
}

// What the model tester reports while it is alive. The explod list names its rows by their
// number ("0 (300)"), so a row inserted or removed before others renames those: the tester's
// check that the row after the change keeps its data cannot hold there, and only that one
// report is let pass.
class ModelTesterReports
{
public:
    ModelTesterReports()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(record);
    }
    ~ModelTesterReports()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    ModelTesterReports(const ModelTesterReports&) = delete;
    ModelTesterReports& operator=(const ModelTesterReports&) = delete;

    // Every report but the renamed rows'.
    QStringList faults() const
    {
        static const QRegularExpression renamed(
            QStringLiteral("QVariant\\(QString,\\d+ (\\(-?\\d+\\))\\)\\s+Expected \\(c\\.(next|last)\\) QVariant\\(QString,\\d+ \\1\\)"));
        QStringList faults;
        for (const QString& report : m_reports) {
            if (!renamed.match(report).hasMatch())
                faults << report;
        }
        return faults;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        ModelTesterReports& self = *s_current;
        const bool tester = context.category && std::strcmp(context.category, "qt.modeltest") == 0;
        if (!tester && self.m_previous)
            self.m_previous(type, context, text);
        else if (tester && type != QtDebugMsg)
            self.m_reports << text;
    }

    static inline ModelTesterReports* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_reports;
};

class FixtureMatchTree : public ::testing::TestWithParam<ComingAndGoing>
{
};

TEST_P(FixtureMatchTree, FollowsTheRunFromItsStartToItsStop)
{
    const ComingAndGoing& c = GetParam();
    ProjectRun run(KVTest::fixturePath({}), QString::fromLatin1(c.definition));
    ASSERT_TRUE(run.project);
    MDebugModel& tree = treeOf(run.emulator);
    const ModelTesterReports reports;
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(tree.rowCount(), 0);
    ASSERT_TRUE(run.emulator.start(run.project.get())) << run.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(tree.rowCount(topRow(tree, QStringLiteral("players"))), 2);

    // The round state breaks when it changes: on to the fight, one stop per change.
    auto* roundState = dynamic_cast<MDebugValue*>(run.emulator.variable(QStringLiteral("match.round.state")));
    ASSERT_TRUE(roundState);
    TestBreakpoint onChange;
    ASSERT_TRUE(roundState->setBreakpoint(&onChange, &run.emulator));
    QStringList shown;
    for (int frame = 0; frame < 900 && g_system->roundState != Engine::MGameSystem::RoundFight; ++frame) {
        const int before = run.interrupts;
        run.emulator.stepFrame();
        if (run.interrupts > before) {
            run.emulator.dumpStack();
            shown << roundState->value().toString();
        }
    }
    ASSERT_EQ(int(g_system->roundState), int(Engine::MGameSystem::RoundFight));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("2 - Fight")) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(roundState->setBreakpoint(nullptr, &run.emulator));

    const QPersistentModelIndex list = topRow(tree, QString::fromLatin1(c.list));
    ASSERT_TRUE(list.isValid());
    const int rowsBefore = tree.rowCount(list);
    int inserted = 0;
    int removed = 0;
    int newcomer = -1;
    QObject::connect(&tree, &QAbstractItemModel::rowsInserted, [&](const QModelIndex& parent, int first, int last) {
        if (parent == list) {
            inserted += last - first + 1;
            newcomer = newcomer < 0 ? first : newcomer;
        }
    });
    QObject::connect(&tree, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex& parent, int first, int last) {
        removed += parent == list ? last - first + 1 : 0;
    });
    QTreeView view;
    view.setModel(&tree);
    view.resize(640, 900);
    view.setColumnWidth(0, 300);
    view.show();
    bool opened = !c.opened;
    g_system->playerList->at(1)->changeState(c.state);
    bool hurried = !c.hurry;
    for (int frame = 0; frame < 60 && run.errors.isEmpty() && (inserted == 0 || removed == 0); ++frame) {
        run.emulator.stepFrame();
        if (!hurried && newcomer >= 0) {
            const QString row = QStringLiteral("%1[%2].%3").arg(QLatin1String(c.list)).arg(newcomer).arg(QLatin1String(c.hurry));
            KV::Variable* value = run.emulator.variable(row);
            ASSERT_TRUE(value) << row.toStdString();
            EXPECT_TRUE(value->setValue(40));
            hurried = true;
        }
        if (!opened && newcomer >= 0) {
            run.emulator.dumpStack();
            openReferences(view, tree.index(newcomer, 0, list));
            opened = true;
        }
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(inserted, 0);
    EXPECT_GT(removed, 0);
    EXPECT_EQ(tree.rowCount(list), rowsBefore + inserted - removed);

    run.emulator.stop();
    EXPECT_EQ(tree.rowCount(), 0);
    EXPECT_FALSE(g_system);
    EXPECT_TRUE(reports.faults().isEmpty()) << reports.faults().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(SetA, FixtureMatchTree, ::testing::ValuesIn(c_comingAndGoing),
                         [](const ::testing::TestParamInfo<ComingAndGoing>& info) { return std::string(info.param.list); });

// "DC/Nightwing/Nightwing.def" runs as Nightwing.
template <typename Entry>
std::string testName(const ::testing::TestParamInfo<Entry>& info)
{
    std::string name = QFileInfo(QString::fromLatin1(info.param.definition)).completeBaseName().toStdString();
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(BothSets, ProjectCharacters, ::testing::ValuesIn(c_complete), testName<Character>);
INSTANTIATE_TEST_SUITE_P(Corpus, UnloadableCharacters, ::testing::ValuesIn(c_unloadable), testName<Unloadable>);

} // namespace
