// The emulator object driving the game flow: start and stop, the run settings, engine errors,
// frame breakpoints, the data-breakpoint queue, the steps and the end of the flow.
#include "debugger/testbreakpoint.h"
#include "support/gamefolder.h"

#include "debugger/memulator.h"
#include "debugger/memulfields.h"
#include "debugger/mdebugmodel.h"
#include "debugger/mdebugvalue.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/support/mlogger.h"
#include "plugin/mengine.h"

#include "kv/project/project.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::MCommonLoop;
using Engine::g_system;

// The emulator on a game folder of its own, started on the screen that needs no screenpack.
class EmulatorRun : public ::testing::Test
{
protected:
    // Connects the counters before a test can call start(), so signals sent during a start are
    // recorded too. The start settings are plain fields of the emulator; a test may change them
    // and call start() again.
    EmulatorRun()
        : folder(FlowTest::configText())
    {
        QObject::connect(&emulator, &KV::BasicDebugger::interrupted, [this](bool) { ++interrupts; });
        QObject::connect(&emulator, &KV::BasicDebugger::finished, [this] { ++finished; });
        QObject::connect(&emulator, &KV::BasicDebugger::exception, [this](const QString& text) { errors << text; });
        emulator.m_gameDir = folder.path();
        emulator.m_initFlags = Engine::StartOptions | Engine::StartSoundOff;
        emulator.m_startId = MCommonLoop::Options;
    }
    ~EmulatorRun() override
    {
        // The game block hangs on the global g_system, so a run left going would leak into the
        // next test. Stopping here also happens while the game folder still exists, since the
        // members are destroyed after this body.
        emulator.stop();
        // No event loop runs in these tests, so objects handed to deleteLater() would stay alive.
        // Sending the deferred deletes by hand frees them before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int tick() const { return g_system->gameTick; }
    // Makes a breakpoint of the Frame kind with an empty condition. The fixture keeps ownership,
    // and the returned pointer stays valid when the vector grows, because only the unique_ptr
    // moves and not the object.
    TestBreakpoint* frameBreakpoint(unsigned ignoreCount = 0)
    {
        owned.push_back(std::make_unique<TestBreakpoint>(QString(), ignoreCount, false,
                                                         KV::BasicDebugger::Breakpoint::Frame));
        return owned.back().get();
    }

    FlowTest::GameFolder folder;
    // Declared after the folder and before the breakpoints, so the breakpoints are destroyed first
    // and the folder last. A test that adds breakpoints therefore has to remove them from the
    // emulator while they still exist.
    MEmulator emulator;
    std::vector<std::unique_ptr<TestBreakpoint>> owned;
    int interrupts = 0;
    int finished = 0;
    QStringList errors;
};

TEST_F(EmulatorRun, StartsTheFlowAndStopFreesTheGameBlock)
{
    // In Fatal mode an inconsistent signal or index of the live variables model aborts the program
    // at once. The tester watches the model through both runs, including the stops between them.
    QAbstractItemModelTester tester(emulator.liveVariables(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The second pass proves that stop() leaves nothing behind that hinders a new start or carries
    // over, such as the tick count, which must be 3 again.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(emulator.start(nullptr)) << run;
        ASSERT_TRUE(g_system);
        EXPECT_TRUE(emulator.m_running);
        EXPECT_EQ(emulator.frameRate(), 60u);
        // The frame rate comes from the running block's loop. After stop() there is no block, and
        // the expected rate is 60 again although this run ended at 30.
        g_system->loop.ticksPerSecond = 30;
        EXPECT_EQ(emulator.frameRate(), 30u);
        for (int frame = 0; frame < 3; ++frame)
            emulator.stepFrame();
        EXPECT_EQ(tick(), 3);
        EXPECT_TRUE(emulator.frameEnded());
        QString file;
        unsigned line = 0;
        // Without a code file in the game block there is no position to report. Once a file and a
        // line are set, currentCode() passes them on and returns true.
        EXPECT_FALSE(emulator.currentCode(file, line));
        g_system->codeFile = "chars/kfm/kfm.cns";
        g_system->codeLine = 12;
        ASSERT_TRUE(emulator.currentCode(file, line));
        EXPECT_EQ(file, QStringLiteral("chars/kfm/kfm.cns"));
        EXPECT_EQ(line, 12u);
        EXPECT_EQ(emulator.dumpStack().size(), 1);
        emulator.stop();
        EXPECT_FALSE(g_system);
        EXPECT_FALSE(emulator.m_running);
        EXPECT_EQ(emulator.frameRate(), 60u);
    }
    // With no start screen at all, start() fails quietly: it returns false, leaves no game block
    // and sends no exception. This differs from a screen that is named but cannot begin.
    emulator.m_startId = MCommonLoop::None;
    EXPECT_FALSE(emulator.start(nullptr));
    EXPECT_FALSE(g_system);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EmulatorRun, AnEmulatorThatGoesEndsItsRunFirst)
{
    {
        // This emulator is left running when its scope closes, so its destructor has to end the
        // run. Its settings are copied from the fixture's emulator, which is not started until the
        // global block is free again.
        MEmulator running;
        running.m_gameDir = emulator.m_gameDir;
        running.m_initFlags = emulator.m_initFlags;
        running.m_startId = emulator.m_startId;
        ASSERT_TRUE(running.start(nullptr));
        running.stepFrame();
        ASSERT_TRUE(g_system);
    }
    EXPECT_FALSE(g_system);
    // The end of the program stops the same way, as often as it is told.
    ASSERT_TRUE(emulator.start(nullptr));
    emulator.shutDown();
    EXPECT_FALSE(g_system);
    // With the run already ended there is no game block left; a repeated call has to cope with
    // that.
    emulator.shutDown();
}

// The exception carries the game's own message before the engine's closing words, and the
// run's first output line names the game folder.
TEST_F(EmulatorRun, AnEngineErrorWhileStartingBecomesAnException)
{
    // An empty folder has no data/mugen.cfg, so the start fails while reading the configuration.
    // The path of that file is what the exception's text must contain.
    QTemporaryDir noGame;
    emulator.m_gameDir = noGame.path();
    QString output;
    QObject::connect(Engine::g_emulator, &KV::BasicDebugger::outputString, &emulator,
                     [&output](const QString& text) { output += text; });
    EXPECT_FALSE(emulator.start(nullptr));
    EXPECT_FALSE(emulator.m_running);
    // An ASSERT and not an EXPECT, because the lines below read errors.first(), which must not be
    // called on an empty list.
    ASSERT_EQ(errors.size(), 1);
    const QString config = noGame.path() + QStringLiteral("/data/mugen.cfg");
    EXPECT_TRUE(errors.first().contains(config)) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral("\nExit with an error.\n"))) << errors.first().toStdString();
    // Section 0 is the text before the first line break, so whatever the start prints afterwards
    // does not matter here.
    EXPECT_EQ(output.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Game folder: %1").arg(noGame.path()));
    // Stepping a block the error left behind reports again instead of running.
    emulator.stepFrame();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.last().endsWith(QStringLiteral("Game System not running!"))) << errors.last().toStdString();
}

// A screen that cannot begin is a failure said with the game's reason, never a silent end.
TEST_F(EmulatorRun, AScreenThatCannotBeginIsAnException)
{
    // The Versus screen needs characters, and the configured test folder offers none to choose
    // from. The reason must open the message, which is why startsWith() is used here.
    emulator.m_startId = MCommonLoop::Versus;
    EXPECT_FALSE(emulator.start(nullptr));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("No character to choose from"))) << errors.first().toStdString();
}

TEST_F(EmulatorRun, RunSettingsReachTheGameBlock)
{
    ASSERT_TRUE(emulator.start(nullptr));
    // Taken from a run with untouched settings: explod mode 0 is expected to keep this configured
    // value, while the other modes replace it.
    const int configured = g_system->explodVersion;
    EXPECT_EQ(g_system->runRounds, 0);
    EXPECT_EQ(g_system->runRoundTime, 0);
    EXPECT_FALSE(g_system->debugDisplay);

    // These settings are changed while a run is going. They are checked in the block of a later
    // start(), not in the current one.
    emulator.m_rounds = 3;
    emulator.m_roundTime = -1;
    emulator.m_matchMode = 3;
    emulator.setDrawDebugInfo(true);
    // Indexed by mode. The values are compared as unsigned because 0xE0000100 has its top bit set
    // and would be negative in a 32-bit int.
    const unsigned versions[] = {unsigned(configured), 0x01000000u, 0x01010000u, 0xE0000100u, 0u};
    for (int mode = 0; mode < 5; ++mode) {
        emulator.setExplodMode(MEmulator::ExplodMode(mode));
        // Started again without a stop() in between, so each pass also shows that a start replaces
        // the run still going and its settings.
        ASSERT_TRUE(emulator.start(nullptr));
        EXPECT_EQ(unsigned(g_system->explodVersion), versions[mode]) << mode;
    }
    EXPECT_EQ(g_system->runRounds, 3);
    EXPECT_EQ(g_system->runRoundTime, -1);
    EXPECT_EQ(g_system->matchMode, 3);
    EXPECT_TRUE(g_system->debugDisplay);
}

TEST_F(EmulatorRun, KeyOptionsReplaceTheConfiguredKeys)
{
    MEngine* engine = MEngine::instance(QStringLiteral("mugen"));
    // A project is given back through release() and not with delete, so the unique_ptr needs this
    // deleter object passed to its constructor.
    const auto release = [](KV::Project* project) { project->release(); };
    std::unique_ptr<KV::Project, decltype(release)> project(engine->createProject(nullptr, 0, 0x6), release);
    ASSERT_TRUE(project);
    // Options are named by player and key: p1_a ends up in keys[0][5], p1_b in keys[0][6] and
    // p2_up in keys[1][1]. The value 0 for p1_b means no replacement, so that key must stay as
    // configured.
    engine->setOption(QStringLiteral("p1_a"), int(Qt::Key_K));
    engine->setOption(QStringLiteral("p2_up"), int(Qt::Key_I));
    engine->setOption(QStringLiteral("p1_b"), 0);
    // This start without a project supplies the configured p1_b key that the start with the
    // project is compared against.
    ASSERT_TRUE(emulator.start(nullptr));
    const int configuredB = g_system->keys[0][6];
    ASSERT_TRUE(emulator.start(project.get()));
    EXPECT_EQ(g_system->keys[0][5], int(Qt::Key_K));
    EXPECT_EQ(g_system->activeKeys[0][5], int(Qt::Key_K));
    EXPECT_EQ(g_system->keys[1][1], int(Qt::Key_I));
    EXPECT_EQ(g_system->keys[0][6], configuredB);
    emulator.stop();
    // The options sit in the engine instance, not in the project or the emulator, so they would
    // reach later tests if they were not set back to 0. p1_b is 0 already.
    engine->setOption(QStringLiteral("p1_a"), 0);
    engine->setOption(QStringLiteral("p2_up"), 0);
}

TEST_F(EmulatorRun, TrainingSettersReachTheRunningDummy)
{
    ASSERT_TRUE(emulator.start(nullptr));
    Engine::MReleased<Engine::MPlayer> dummy(Engine::MPlayer::create(nullptr));
    // The block takes a pointer to a table of player pointers. Entry 0 stays null and entry 1 is
    // the dummy that the training setters change.
    Engine::MPlayer* table[2] = {nullptr, dummy.get()};
    g_system->players = table;
    // In the match mode the run starts with, the distance must not reach the player: distanceY
    // stays 0. The same call after matchMode becomes 3 sets it to 280.
    emulator.setDistance(MEmulator::Far);
    EXPECT_EQ(dummy->ai.distanceY, 0);
    g_system->matchMode = 3;
    emulator.setDistance(MEmulator::Far);
    emulator.setDummyCtrl(MEmulator::AI);
    emulator.setButtonJam(MEmulator::JamC);
    emulator.setAILevel(9);
    emulator.setAILevel(6);
    EXPECT_EQ(dummy->ai.distanceX, 0);
    EXPECT_EQ(dummy->ai.distanceY, 280);
    EXPECT_TRUE(dummy->ai.controlled);
    EXPECT_EQ(dummy->ai.dummyControl, 1);
    EXPECT_EQ(dummy->ai.buttonJam, 3);
    EXPECT_EQ(dummy->ai.difficulty, 6);
    // Manual has to undo what AI did above, so the controlled flag is cleared again.
    emulator.setDummyCtrl(MEmulator::Manual);
    EXPECT_FALSE(dummy->ai.controlled);
    // The table and the dummy are locals that end with this test, while the fixture stops the run
    // later. The pointer is cleared so that the block is not left pointing at them.
    g_system->players = nullptr;
}

TEST_F(EmulatorRun, FrameBreakpointsStopAtEveryFrameEnd)
{
    TestBreakpoint* first = frameBreakpoint();
    // Added before the start, so this also shows that a breakpoint set without a run takes part in
    // the run that follows.
    ASSERT_TRUE(emulator.addBreakpoint(first));
    ASSERT_TRUE(emulator.start(nullptr));
    emulator.stepFrame();
    EXPECT_EQ(interrupts, 1);
    EXPECT_EQ(tick(), 1);
    emulator.stepFrame();
    EXPECT_EQ(interrupts, 2);
    EXPECT_EQ(tick(), 2);

    // A breakpoint added while the frame's scan is pending is tested for that frame.
    ASSERT_TRUE(emulator.addBreakpoint(frameBreakpoint()));
    emulator.stepFrame();
    EXPECT_EQ(interrupts, 3);
    // The tick count stays at 2: this step only tested the new breakpoint against the frame that
    // had already ended, and stopped on it.
    EXPECT_EQ(tick(), 2);
    // Two that trigger: the second is tested at the next step, before any game code runs.
    emulator.stepFrame();
    EXPECT_EQ(interrupts, 4);
    EXPECT_EQ(tick(), 3);
    emulator.stepFrame();
    EXPECT_EQ(interrupts, 5);
    EXPECT_EQ(tick(), 3);
    // This call ran no frame, so it does not count as a frame's end even though it interrupted.
    // With two breakpoints, one frame takes two steps: tick 3 gives interrupts 4 and 5.
    EXPECT_FALSE(emulator.frameEnded());
    emulator.stepFrame();
    EXPECT_EQ(interrupts, 6);
    EXPECT_EQ(tick(), 4);
    // The emulator outlives the breakpoints, so they are taken out of it before the fixture
    // destroys them.
    for (const auto& breakpoint : owned)
        emulator.removeBreakpoint(breakpoint.get());
}

TEST_F(EmulatorRun, TheFlowsEndFinishesTheRun)
{
    ASSERT_TRUE(emulator.start(nullptr));
    // Sets the loop's end state by hand instead of playing to it. With the countdown at 0, the
    // very next step has to see the end.
    g_system->loop.ended = true;
    g_system->loop.endCountdown = 0;
    emulator.stepFrame();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(emulator.frameEnded());
    EXPECT_FALSE(emulator.m_running);
}

TEST_F(EmulatorRun, ChangedArmedValuesStopTheStepsUntilTested)
{
    ASSERT_TRUE(emulator.start(nullptr));
    // The ignore count of 1000 is far above the hits made here. The values are tested, but no test
    // interrupts, and the count of 0 at the end confirms it.
    TestBreakpoint never(QString(), 1000);
    // Created without a parent and not held by a smart pointer, so the test ends both values
    // itself: dispose() first, then the deferred deletes are sent.
    auto* state = new MDebugValue(MDebugChild::IntegerType, MEmulFields::item(MEmulFields::StateMachine, 0), nullptr);
    auto* statedef = new MDebugValue(MDebugChild::IntegerType, MEmulFields::item(MEmulFields::StateMachine, 2), nullptr);
    ASSERT_TRUE(state->setBreakpoint(&never, &emulator));
    ASSERT_TRUE(statedef->setBreakpoint(&never, &emulator));
    // The frame publishes both; its step tests one.
    emulator.stepFrame();
    EXPECT_EQ(tick(), 1);
    EXPECT_TRUE(emulator.frameEnded());
    // The next call tests the other and runs nothing.
    emulator.stepFrame();
    EXPECT_EQ(tick(), 1);
    // As with frame breakpoints, a step that only empties the queue does not report a frame's end,
    // and the tick count stays put.
    EXPECT_FALSE(emulator.frameEnded());
    emulator.stepFrame();
    EXPECT_EQ(tick(), 2);
    // A disposed value leaves the queue: the next steps never read it.
    statedef->dispose();
    state->dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    emulator.stepFrame();
    EXPECT_EQ(tick(), 3);
    EXPECT_EQ(interrupts, 0);
}

TEST_F(EmulatorRun, StepsWithoutPlayersEndAtTheFrame)
{
    ASSERT_TRUE(emulator.start(nullptr));
    // With no player there is no state machine to stop in, so into, over and out each run on to
    // the end of the frame and add one tick.
    emulator.stepInto();
    EXPECT_EQ(tick(), 1);
    emulator.stepOver();
    EXPECT_EQ(tick(), 2);
    emulator.stepOut();
    EXPECT_EQ(tick(), 3);
    EXPECT_TRUE(emulator.frameEnded());
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace

namespace {

// Run in a process of its own by the test below: the plug-in's emulator is still running
// when the program ends.
TEST(EmulatorExit, DISABLED_LeavesThePluginsRunGoing)
{
    // Static, so that the folder is still there after the test body returns, while the run goes on
    // towards the program's end.
    static const FlowTest::GameFolder folder(FlowTest::configText());
    MEmulator& emulator = *MEmulator::instance();
    emulator.m_gameDir = folder.path();
    emulator.m_initFlags = Engine::StartOptions | Engine::StartSoundOff;
    emulator.m_startId = MCommonLoop::Options;
    ASSERT_TRUE(emulator.start(nullptr));
    for (int frame = 0; frame < 3; ++frame)
        emulator.stepFrame();
    // The test ends here without a stop() on purpose: the block must still exist when the program
    // starts to shut down.
    ASSERT_TRUE(g_system);
}

TEST(EmulatorExit, TheProgramsEndStopsARunStillGoing)
{
    // The run has to survive until a program ends, which cannot be watched from inside that
    // program. The test therefore starts its own executable again with a filter for the one
    // disabled test.
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=EmulatorExit.DISABLED_LeavesThePluginsRunGoing"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    // The limit is in milliseconds, so a child that hangs at its end fails the test after five
    // minutes.
    ASSERT_TRUE(child.waitForFinished(300000));
    const QByteArray output = child.readAll();
    // A filter that matches nothing would also exit with code 0, so the output must show that one
    // test really passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // The passed line is printed before the program's shutdown. A crash after it shows up only in
    // the exit status and the exit code.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

} // namespace
