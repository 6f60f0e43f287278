// The debug run over a test engine: its states and enabled actions, the frame loop, the
// external debugger's start, and the breakpoints it arms and lets go.
#include "debugger/sessionfakes.h"

#include "debugger/breakpoint.h"
#include "debugger/breakpointmanager.h"
#include "debugger/debugsession.h"

#include "support/testparser.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace {

using KVS::Breakpoint;
using KVS::DebugSession;

class DebugSessionTest : public ::testing::Test
{
protected:
    // The engine, emulator, parent and project are wired before the session is built on them. The
    // clock passes into the session's ownership, and a raw pointer is kept so that tests can set
    // the time. The spies attach last, as they need the session.
    DebugSessionTest()
    {
        application.engine = &engine;
        engine.emulated = &emulator;
        window.parent = parent;
        project = new DebugTest::Project(parent, 1, document);
        application.project = project;
        auto clockOwner = std::make_unique<DebugTest::Clock>();
        clock = clockOwner.get();
        session = std::make_unique<DebugSession>(application, window, nullptr, std::move(clockOwner));
        for (const char* name : {"emul", "eng", "pause", "debug"}) {
            // SIGNAL turns its argument into text when compiled, so each name needs its own
            // literal. Comparing with a std::string compares the characters, not the pointers.
            const char* signal = name == std::string("emul")    ? SIGNAL(debugEmulEnable(bool))
                                 : name == std::string("eng")   ? SIGNAL(debugEngEnable(bool))
                                 : name == std::string("pause") ? SIGNAL(debugPauseEnable(bool))
                                                                : SIGNAL(debugEnable(bool));
            spies[name] = std::make_unique<QSignalSpy>(session.get(), signal);
        }
    }
    // The session goes first because it refers to the application, the window and the project; the
    // project is released before the parent it belongs to.
    ~DebugSessionTest() override
    {
        session.reset();
        project->release();
        parent->deleteThis();
    }
    // The last enabled state each signal reported: 1 on, 0 off, -1 none.
    std::string enabled()
    {
        std::string text;
        for (const char* name : {"emul", "eng", "pause", "debug"}) {
            QSignalSpy& spy = *spies[name];
            text += spy.isEmpty() ? '-' : spy.last().at(0).toBool() ? '1' : '0';
            // Cleared so that the next call reports just what was signalled since this one. A
            // signal that stays silent then gives '-', not its older value.
            spy.clear();
        }
        return text;
    }
    // add() without a file, function or address makes the frame breakpoint; the state is set
    // afterwards.
    Breakpoint* addFrameBreakpoint(Breakpoint::State state)
    {
        Breakpoint* breakpoint = session->breakpoints()->add();
        breakpoint->setState(state);
        return breakpoint;
    }

    DebugTest::Interface application;
    DebugTest::Engine engine;
    DebugTest::Emulator emulator;
    DebugTest::Window window;
    DebugTest::ParentProject* parent = new DebugTest::ParentProject;
    TestDocument* document = new TestDocument;
    DebugTest::Project* project = nullptr;
    // Owned by the session, so it is valid only until the session is reset.
    DebugTest::Clock* clock = nullptr;
    std::unique_ptr<DebugSession> session;
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
};

// The steps build on each other and can't be reordered: each starts in the state the one before
// left. A pause reports the pause commands alone ("--1-"), while starting and going idle report
// all four. A restart without a run stays idle but reports again.
TEST_F(DebugSessionTest, StatesAndEnabledActionsFollowTheCommands)
{
    // Each step: the command, then the state and the last enabling of emulator start,
    // engine start, pause commands and run commands ('-': not reported).
    struct Step
    {
        const char* command;
        std::function<void()> run;
        DebugSession::State state;
        const char* enabled;
    };
    const Step steps[] = {
        {"enable", [&] { session->debugEnable(); }, DebugSession::Idle, "1000"},
        {"start", [&] { session->debugEmulator(); }, DebugSession::Running, "0001"},
        {"interrupt", [&] { session->debugInterrupt(); }, DebugSession::Paused, "--1-"},
        {"continue", [&] { session->debugContinue(); }, DebugSession::Running, "0001"},
        {"exception", [&] { emit emulator.exception(QStringLiteral("bad")); }, DebugSession::Paused, "--1-"},
        {"finished", [&] { emit emulator.finished(); }, DebugSession::Idle, "1000"},
        {"restart idle", [&] { session->debugRestart(); }, DebugSession::Idle, "1000"},
        {"start again", [&] { session->debugEmulator(); }, DebugSession::Running, "0001"},
        {"restart", [&] { session->debugRestart(); }, DebugSession::Running, "0001"},
        {"stop", [&] { session->debugStop(); }, DebugSession::Idle, "1000"},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(session->state(), step.state) << step.command;
        EXPECT_EQ(enabled(), step.enabled) << step.command;
        // The watch timer runs exactly while the run does, so a paused or idle session doesn't
        // refresh.
        EXPECT_EQ(session->watchTimer().isActive(), step.state == DebugSession::Running) << step.command;
    }
    EXPECT_EQ(application.questions, QStringList{QStringLiteral("Raised exception!|bad")});
    // Three runs began, by "start", "start again" and "restart", and there is one stop for each,
    // whether the run finished by itself, was restarted or was stopped.
    EXPECT_EQ(emulator.stops, 3);
    EXPECT_EQ(window.tabs.back(), KVS::DebugWindow::EngineOutputTab);
}

// The project has the type the test emulator's canRun() refuses. The refusal has to come before
// any change: no state, no debugger and no signal.
TEST_F(DebugSessionTest, AProjectTheEmulatorCannotRunChangesNothing)
{
    DebugTest::Project font(parent, DebugTest::Emulator::fontType, new TestDocument);
    application.project = &font;
    session->debugEmulator();
    EXPECT_EQ(application.questions,
              QStringList{QStringLiteral("Unsupported project type!|This project isn't supported by the Emulator!")});
    EXPECT_EQ(session->state(), DebugSession::Idle);
    EXPECT_EQ(session->currentDebugger(), nullptr);
    EXPECT_EQ(enabled(), "----");
    // The application holds a plain pointer, so it is set back before the local project goes out
    // of scope; the session lives on until the fixture is destroyed.
    application.project = project;
    font.release();
}

// Covers three breakpoints: one disabled, one armed at the start of the run and one the emulator
// refuses. Stopping makes the last two pending, so that the next run can try them again, and
// leaves the disabled one alone.
TEST_F(DebugSessionTest, StoppingReturnsArmedBreakpointsToPending)
{
    Breakpoint* disabled = addFrameBreakpoint(Breakpoint::Disabled);
    Breakpoint* pending = addFrameBreakpoint(Breakpoint::Pending);
    session->debugEmulator();
    EXPECT_EQ(pending->state(), Breakpoint::Active);
    EXPECT_EQ(disabled->state(), Breakpoint::Disabled);
    // From here the test emulator answers addBreakpoint() by marking the breakpoint ignored and
    // returning false.
    emulator.accepts = false;
    Breakpoint* ignored = addFrameBreakpoint(Breakpoint::Pending);
    session->enableBreakpoint();
    // Row 2 is the third breakpoint added, the refused one. The click makes it the one
    // enableBreakpoint() works on.
    session->breakpointClicked(session->breakpoints()->index(2, 0));
    session->enableBreakpoint();
    EXPECT_EQ(ignored->state(), Breakpoint::Ignored);
    session->debugStop();
    for (Breakpoint* breakpoint : {pending, ignored})
        EXPECT_EQ(breakpoint->state(), Breakpoint::Pending);
    EXPECT_EQ(disabled->state(), Breakpoint::Disabled);
    // The ignored breakpoint was never armed, so it returns to pending without a call to the
    // emulator.
    EXPECT_EQ(emulator.disarmed, std::vector<KV::BasicDebugger::Breakpoint*>{pending});
    EXPECT_EQ(window.tabs.back(), KVS::DebugWindow::EngineOutputTab);
}

// The debugger gets a pointer to the breakpoint, so it has to let go while the object still
// exists.
TEST_F(DebugSessionTest, ABreakpointDeletedWhileArmedIsDisarmedFirst)
{
    session->debugEmulator();
    KVS::BreakpointManager* list = session->breakpoints();
    Breakpoint* armed = list->add(std::uint64_t(0x1a2b));
    session->breakpointClicked(list->index(0, 0));
    session->enableBreakpoint();
    ASSERT_EQ(armed->state(), Breakpoint::Active);
    // Starts at -1 so that a callback that never ran can't pass for an empty list. The expected 1
    // means the row was still there when the emulator was told.
    int rowsWhenDisarmed = -1;
    emulator.onDisarm = [&](KV::BasicDebugger::Breakpoint*) { rowsWhenDisarmed = list->rowCount(); };
    session->removeBreakpoint();
    EXPECT_EQ(rowsWhenDisarmed, 1);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(emulator.armed.empty());
    session->debugStop();
}

// At 60 frames a second a frame lasts 16666666 ns, so after 50 ms three frames are due (49999998
// ns). Without a breakpoint all three are stepped in one event; with one at the first step the
// other two are dropped.
TEST_F(DebugSessionTest, TheFrameLoopCatchesUpUnlessABreakpointStops)
{
    struct Case
    {
        int breakAt;
        int steps;
        DebugSession::State state;
    } cases[] = {{0, 3, DebugSession::Running}, {1, 1, DebugSession::Paused}};
    for (const Case& c : cases) {
        session->debugEmulator();
        ASSERT_EQ(emulator.steps, 1);
        // Starting the run stepped one frame already. The count goes back to 0 so that breakAt and
        // steps both count from the event.
        emulator.steps = 0;
        emulator.breakAt = c.breakAt;
        clock->now = 50000000;
        session->debugFrame();
        EXPECT_EQ(emulator.steps, c.steps);
        EXPECT_EQ(session->state(), c.state);
        // The frame count is 2 in both cases, though one takes three steps: the start and the one
        // event count, not the frames caught up.
        EXPECT_EQ(session->frameCount(), 2);
        session->debugStop();
        emulator.steps = 0;
    }
}

// However long the run stood at a breakpoint, Continue steps one frame and then keeps the
// frame rate: the time of the stop is never caught up.
TEST_F(DebugSessionTest, ContinueAfterALongStopStepsOneFrameAtATime)
{
    session->debugEmulator();
    emulator.steps = 0;
    emulator.breakAt = 1;
    // Exactly one frame time, so the event steps once and hits the breakpoint.
    clock->now = 16666666;
    session->debugFrame();
    ASSERT_EQ(session->state(), DebugSession::Paused);
    // Fifteen seconds are about 900 frames. Were they taken as lateness, Continue or the events
    // after it would step far more than one frame.
    clock->now = 15LL * 1000000000;
    emulator.breakAt = 0;
    emulator.steps = 0;
    session->debugContinue();
    EXPECT_EQ(emulator.steps, 1);
    for (int frame = 0; frame < 10; ++frame) {
        // Each event restarts the clock, so the time is set anew every round. Ten events of one
        // step each and the step made by Continue give 11.
        clock->now = 16666666;
        session->debugFrame();
    }
    EXPECT_EQ(emulator.steps, 11);
    session->debugStop();
}

// The engine's lines reach the output view in batches; a new run starts with an empty view.
TEST_F(DebugSessionTest, OutputIsBatchedAndANewRunReplacesIt)
{
    session->debugEmulator();
    // No event loop runs between these lines, so a batch timer can't fire and the view has to stay
    // empty until something flushes it.
    for (int i = 0; i < 100; ++i)
        emit emulator.outputString(QStringLiteral("warning %1").arg(i));
    EXPECT_TRUE(window.output.toPlainText().isEmpty()) << "no line costs the frame a layout";
    session->debugInterrupt();
    EXPECT_TRUE(window.output.toPlainText().endsWith(QLatin1String("warning 99"))) << "a stop shows them all";
    session->debugStop();
    session->debugEmulator();
    EXPECT_TRUE(window.output.toPlainText().isEmpty());
    session->debugStop();
}

// The quoted path holds spaces and has to arrive as one argument without its quotes, giving four
// arguments in all. Stopping also cleans the temporary files the prepared run brought along.
TEST_F(DebugSessionTest, TheExternalDebuggerGetsTheParametersAsTheExternalRunsReadThem)
{
    DebugTest::Debugger external;
    engine.external = &external;
    window.run.executable = QStringLiteral("/games/mugen.exe");
    window.run.parameters = KV::CommandLine(QStringLiteral("-p1 \"chars/kung fu man/kfm.def\" -rounds 1"));
    window.run.temporaries = QStringList{QStringLiteral("/tmp/run.def")};
    // With no run going, resuming starts the engine's external debugger, so it has to be set
    // before this call.
    session->debugResume();
    EXPECT_EQ(session->state(), DebugSession::Running);
    EXPECT_EQ(external.started, QLatin1String("/games/mugen.exe"));
    EXPECT_EQ(external.arguments, (QStringList{QStringLiteral("-p1"), QStringLiteral("chars/kung fu man/kfm.def"),
                                               QStringLiteral("-rounds"), QStringLiteral("1")}));
    EXPECT_EQ(window.tabs.back(), KVS::DebugWindow::DebuggerTab);
    session->debugStop();
    EXPECT_EQ(window.cleaned, QStringList{QStringLiteral("/tmp/run.def")});
    EXPECT_EQ(session->currentDebugger(), nullptr);
}

TEST_F(DebugSessionTest, TenRefreshesShowTheFrameRate)
{
    session->debugEmulator();
    for (int i = 0; i < 10; ++i)
        session->debugWatchUpdate();
    // The rate depends on the time the loop took, so just the ending is compared.
    EXPECT_TRUE(application.status.endsWith(QLatin1String(" FPS"))) << application.status.toStdString();
    session->debugStop();
    EXPECT_EQ(application.status, QLatin1String("Idle"));
}

} // namespace
