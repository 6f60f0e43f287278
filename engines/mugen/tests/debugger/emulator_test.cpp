// The emulator object without a game: project types, export flags, explod versions, training
// settings, breakpoints of every kind, the frame-end scan and the data-breakpoint queue.
#include "debugger/fakeengine.h"
#include "debugger/testbreakpoint.h"

#include "debugger/memulator.h"
#include "debugger/mdebugvalue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives an emulator object that has no game running, calling its functions directly. The first
// tests cover fixed conversions, defaults and range checks; here types 4 and 7 are refused, as are
// numbers outside the table. The EmulatorBreakpoints fixture then supplies a small state file and
// counts the interrupted signals and output texts that breakpoints cause. Its tests add
// breakpoints, call the matching test-and-trigger function and compare the result with those
// counts.
TEST(Emulator, RunsTheProjectTypesItKnows)
{
    MEmulator emulator;
    const bool expected[] = {true, true, true, true, false, true, true, false};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(emulator.canRun(type), expected[type]) << type;
    EXPECT_FALSE(emulator.canRun(-1));
    EXPECT_FALSE(emulator.canRun(40));
}

TEST(Emulator, WithoutARunHasRate60AndOneMainFrame)
{
    MEmulator emulator;
    EXPECT_EQ(emulator.frameRate(), 60u);
    const QList<KV::BasicDebugger::StackPointer> stack = emulator.dumpStack();
    ASSERT_EQ(stack.size(), 1);
    EXPECT_EQ(stack.first().function, QStringLiteral("main"));
    EXPECT_TRUE(stack.first().fileName.isEmpty());
    EXPECT_EQ(stack.first().line, 0u);
    EXPECT_EQ(stack.first().locals, emulator.liveVariables());
    QString file;
    unsigned line = 0;
    EXPECT_FALSE(emulator.currentCode(file, line));
    // A start without a project fails and must leave the rates at their idle values.
    EXPECT_FALSE(emulator.start(nullptr));
    EXPECT_EQ(emulator.frameRate(), 60u);
    EXPECT_EQ(emulator.liveUpdateRate(), 10u);
}

TEST(Emulator, ExportFlagsAndExplodVersions)
{
    EXPECT_EQ(MEmulator::exportInitFlags(0x0F, 0), 0x3BAu);
    // Going from 0 to 1 in the second argument clears bits 0x100 and 0x8 and sets 0x40: 0x3BA
    // becomes 0x2F2. Bit 0x40 also comes through when the flags themselves carry it, as the fourth
    // check shows.
    EXPECT_EQ(MEmulator::exportInitFlags(0x0F, 1), 0x2F2u);
    EXPECT_EQ(MEmulator::exportInitFlags(0x0, 3), 0x2F0u);
    EXPECT_EQ(MEmulator::exportInitFlags(0x40, 0) & 0x40u, 0x40u);
    // Mode 0 hands back the version passed in, modes 1 to 3 replace it with a fixed one, and mode
    // 4 gives 0.
    const unsigned expected[] = {0x12345u, 0x01000000u, 0x01010000u, 0xE0000100u, 0u};
    for (int mode = 0; mode < 5; ++mode)
        EXPECT_EQ(MEmulator::explodVersion(MEmulator::ExplodMode(mode), 0x12345u), expected[mode]);
}

TEST(Emulator, TrainingSettings)
{
    MEmulator emulator;
    EXPECT_EQ(emulator.aiLevel(), 4);
    // Levels outside 1 to 8 are ignored, not clamped: after 9 the level is still 4, not 8.
    for (int level : {9, 0, -1})
        emulator.setAILevel(level);
    EXPECT_EQ(emulator.aiLevel(), 4);
    emulator.setAILevel(8);
    EXPECT_EQ(emulator.aiLevel(), 8);
    emulator.setDistance(MEmulator::Far);
    emulator.setButtonJam(MEmulator::JamStart);
    emulator.setDummyCtrl(MEmulator::Manual);
    EXPECT_EQ(emulator.distance(), 3);
    EXPECT_EQ(emulator.buttonJam(), 7);
    EXPECT_EQ(emulator.dummyCtrl(), 2);

    // Each pair is maximum, then minimum. The last has maximum 0 with minimum 280, so a maximum of
    // 0 has to be read as no upper limit.
    const int bounds[][2] = {{0, 0}, {50, 0}, {150, 100}, {0, 280}};
    for (int distance = 0; distance < 4; ++distance) {
        int maximum = -1, minimum = -1;
        ASSERT_TRUE(MEmulator::distanceBounds(distance, maximum, minimum));
        EXPECT_EQ(maximum, bounds[distance][0]);
        EXPECT_EQ(minimum, bounds[distance][1]);
    }
    // The 7s show that an unknown distance returns false without touching the output.
    int maximum = 7, minimum = 7;
    EXPECT_FALSE(MEmulator::distanceBounds(4, maximum, minimum));
    EXPECT_EQ(maximum, 7);
}

class EmulatorBreakpoints : public ::testing::Test
{
protected:
    EmulatorBreakpoints()
    {
        listen();
        QDir(folder.path()).mkpath(QStringLiteral("chars/kfm"));
        stateFile = folder.filePath(QStringLiteral("chars/kfm/kfm.cns"));
        QFile file(stateFile);
        file.open(QIODevice::WriteOnly);
        file.write("[Statedef 200]\r\ntype = S\r\n\r\n[State 200, 1]\r\n  TRIGGER1 = time > 0\r\nvalue = 3\r\n");
    }
    void listen()
    {
        QObject::connect(&emulator, &KV::BasicDebugger::interrupted, [this](bool) { ++interrupts; });
        QObject::connect(&emulator, &KV::BasicDebugger::outputString, [this](const QString& text) { output << text; });
    }
    // Makes a breakpoint in the state file without adding it to the emulator; owned keeps it alive
    // until the test ends.
    TestBreakpoint* line(int number, QString condition = QString())
    {
        auto* breakpoint = new TestBreakpoint(std::move(condition), 0, false, KV::BasicDebugger::Breakpoint::FileLine);
        breakpoint->m_file = stateFile;
        breakpoint->m_line = number;
        owned.emplace_back(breakpoint);
        return breakpoint;
    }

    QTemporaryDir folder;
    QString stateFile;
    MEmulator emulator;
    std::vector<std::unique_ptr<TestBreakpoint>> owned;
    int interrupts = 0;
    QStringList output;
};

TEST_F(EmulatorBreakpoints, LineBreakpointsOnlyOnStateHeadersAndTriggers)
{
    struct Case
    {
        int line;
        bool accepted;
    } cases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {5, true}, {6, false}, {7, false}, {0, false}};
    for (const Case& c : cases) {
        TestBreakpoint* breakpoint = line(c.line);
        EXPECT_EQ(emulator.addBreakpoint(breakpoint), c.accepted) << c.line;
        // A refused breakpoint is told so exactly once, an accepted one not at all.
        EXPECT_EQ(breakpoint->m_ignored, c.accepted ? 0 : 1) << c.line;
    }
    TestBreakpoint* missing = line(1);
    missing->m_file = folder.filePath(QStringLiteral("none.cns"));
    EXPECT_FALSE(emulator.addBreakpoint(missing));
    TestBreakpoint function(QString(), 0, false, KV::BasicDebugger::Breakpoint::Function);
    EXPECT_FALSE(emulator.addBreakpoint(&function));
    EXPECT_EQ(function.m_ignored, 1);
    TestBreakpoint* refused = line(5, QStringLiteral("time ="));
    EXPECT_FALSE(emulator.addBreakpoint(refused));
    EXPECT_EQ(refused->m_ignored, 1);
    EXPECT_TRUE(output.last().contains(QStringLiteral("time =")));
}

TEST_F(EmulatorBreakpoints, LineBreakpointsMatchTheRealFileAndLine)
{
    TestBreakpoint* breakpoint = line(5);
    ASSERT_TRUE(emulator.addBreakpoint(breakpoint));
    // The same file, written with a "." step, a doubled slash and other letter case. Comparing the
    // strings as they stand would miss it.
    const QByteArray otherSpelling = (folder.path() + QStringLiteral("/chars/./kfm//KFM.cns")).toLocal8Bit();
    EXPECT_FALSE(emulator.testAndTriggerLineBreakpoints(otherSpelling, 4));
    EXPECT_TRUE(emulator.testAndTriggerLineBreakpoints(otherSpelling, 5));
    EXPECT_TRUE(emulator.testAndTriggerLineBreakpoints(stateFile.toLocal8Bit(), 5));
    // The same file name in another folder must not match.
    EXPECT_FALSE(emulator.testAndTriggerLineBreakpoints(folder.filePath(QStringLiteral("kfm.cns")).toLocal8Bit(), 5));
    EXPECT_FALSE(emulator.testAndTriggerLineBreakpoints(QByteArray(), 5));
    EXPECT_EQ(interrupts, 2);
    emulator.removeBreakpoint(breakpoint);
    EXPECT_FALSE(emulator.testAndTriggerLineBreakpoints(stateFile.toLocal8Bit(), 5));
}

TEST_F(EmulatorBreakpoints, FrameScanTestsEachFrameBreakpointOncePerFrame)
{
    TestBreakpoint first(QString(), 0, false, KV::BasicDebugger::Breakpoint::Frame);
    TestBreakpoint second(QString(), 0, false, KV::BasicDebugger::Breakpoint::Frame);
    ASSERT_TRUE(emulator.addBreakpoint(&first));
    ASSERT_TRUE(emulator.addBreakpoint(&second));
    // A scan is advanced one hit at a time: each call goes on from where the last one stopped and
    // returns true at the next hit. With two breakpoints the third call finds none left, returns
    // false and ends the scan.
    emulator.beginFrameScan();
    EXPECT_TRUE(emulator.testAndTriggerFrameBreakpoints());
    EXPECT_TRUE(emulator.frameScanPending());
    EXPECT_TRUE(emulator.testAndTriggerFrameBreakpoints());
    EXPECT_FALSE(emulator.testAndTriggerFrameBreakpoints());
    EXPECT_FALSE(emulator.frameScanPending());
    EXPECT_EQ(interrupts, 2);

    emulator.beginFrameScan();
    EXPECT_TRUE(emulator.testAndTriggerFrameBreakpoints());
    // Removing the breakpoint already tested moves second from index 1 to 0. The scan position has
    // to move back with it, or the next call would pass over second.
    EXPECT_TRUE(emulator.removeBreakpoint(&first));
    EXPECT_TRUE(emulator.testAndTriggerFrameBreakpoints()); // the second, not skipped
    emulator.stop();
    EXPECT_FALSE(emulator.frameScanPending());
    // first was already removed above, so a true result does not tell that the breakpoint was
    // still there.
    EXPECT_TRUE(emulator.removeBreakpoint(&first));
}

TEST_F(EmulatorBreakpoints, DataQueueIsTakenLastFirstAndEmptiedByStartAndStop)
{
    FakeEngine::Players players;
    FakeEngine::Player* player = players.add();
    FakeEngine::DataModel model(players);
    FakeEngine::DataModel::Current current(&model);
    TestBreakpoint armed;
    auto* life = new MDebugValue(MDebugChild::IntegerType, FakeEngine::playerKey(0, FakeEngine::Life), nullptr);
    auto* pos = new MDebugValue(MDebugChild::FloatType, FakeEngine::playerKey(0, FakeEngine::PosX), nullptr);
    life->setBreakpoint(&armed, &emulator);
    pos->setBreakpoint(&armed, &emulator);
    // Setting the breakpoints must not count as a change of the values.
    EXPECT_FALSE(emulator.testPendingDataBreakpoint());
    player->life = 1;
    player->posX = 2.0f;
    // Both values changed, but a call takes a single entry, the last one queued. That is pos, so
    // life stays behind.
    EXPECT_TRUE(emulator.testPendingDataBreakpoint());
    EXPECT_EQ(model.m_pending.size(), 1);
    EXPECT_EQ(model.m_pending.first(), static_cast<MDebugBreakpoint*>(life));
    emulator.stop();
    EXPECT_TRUE(model.m_pending.isEmpty());
    player->life = 2;
    // Even a start that fails has to leave the queue empty, so that no old hit reaches a later
    // run.
    EXPECT_FALSE(emulator.start(nullptr));
    EXPECT_TRUE(model.m_pending.isEmpty());
    // Only the entry that was taken interrupted; the one thrown away by stop did not.
    EXPECT_EQ(interrupts, 1);

    // This kind cannot be added by hand: addBreakpoint refuses it and reports it as ignored. Data
    // breakpoints are set on the debug value instead, as above.
    TestBreakpoint stale(QString(), 0, false, KV::BasicDebugger::Breakpoint::MemoryAccess);
    EXPECT_FALSE(emulator.addBreakpoint(&stale));
    EXPECT_EQ(stale.m_ignored, 1);
    EXPECT_FALSE(emulator.removeBreakpoint(&stale));
    // The values are handed over with dispose and freed by deleteDisposed, not deleted directly.
    life->dispose();
    pos->dispose();
    FakeEngine::deleteDisposed();
}

} // namespace
