// The stepping commands at the state controllers of real state machines: into stops at every
// step point, over at the next controller or the other player, out where the state machine
// leaves its state or special statedef.
#include "debugger/testbreakpoint.h"
#include "support/gamefolder.h"
#include "support/machinerig.h"

#include "debugger/mdebugvalue.h"
#include "debugger/memulator.h"
#include "debugger/memulfields.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/states/mlineinfo.h"
#include "engine/states/mstate.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Engine::MPlayer;
using Engine::g_system;

const char StateFile[] = "chars/kfm/test.cns";

// The emulator over a fight frame of two players: each step runs one state machine to its next
// yield, and the frame ends after the last player's tick, as the game flow's fight frame does.
// The code position is the state file and, when a trigger line or a controller is next, its line.
class SteppedFight : public MEmulator
{
public:
    std::vector<MPlayer*> fighters;
    std::size_t current = 0;

protected:
    bool stepGame() override
    {
        Engine::MCommonLoop& loop = g_system->loop;
        for (; current < fighters.size(); ++current) {
            loop.phase = 3;
            loop.slot = int(current);
            if (fighters[current]->executeStateMachine()) {
                g_system->codeFile = StateFile;
                // The game's own line, but only before a trigger line or a controller's run.
                const int inner = fighters[current]->machine.innerPhase;
                QByteArray file;
                int line = 0;
                const bool named = inner >= 2 && g_system->playerCodePosition(fighters[current], file, line);
                g_system->codeLine = named ? line : 0;
                return true;
            }
        }
        g_system->codeFile.clear();
        current = 0;
        loop.phase = 8;
        ++g_system->gameTick;
        return true;
    }
    const MPlayer* stepPlayer() const override { return g_system->loop.phase == 3 ? fighters[current] : nullptr; }
};

std::string varAdd(int index, const std::string& triggers)
{
    return "[State add " + std::to_string(index) + "]\ntype = VarAdd\nv = " + std::to_string(index) + "\nvalue = 1\n"
           + triggers;
}

// Statedef -1 adds to var 0; state 0 adds to var 1, then (two trigger lines) to var 2, then
// changes to state 200 on its second tick, whose controller adds to var 3.
const std::string states = "[Statedef -1]\n" + varAdd(0, "trigger1 = 1\n") + "[Statedef 0]\ntype = S\nphysics = N\n"
                           + varAdd(1, "trigger1 = 1\n") + varAdd(2, "trigger1 = 1\ntrigger1 = time >= 0\n")
                           + "[State c]\ntype = ChangeState\nvalue = 200\ntrigger1 = time = 1\n"
                           + "[Statedef 200]\ntype = S\nphysics = N\n" + varAdd(3, "trigger1 = 1\n");

class EmulatorSteps : public ::testing::Test
{
protected:
    EmulatorSteps()
        : folder(FlowTest::configText())
    {
        QObject::connect(&emulator, &KV::BasicDebugger::interrupted, [this](bool) { ++interrupts; });
        QObject::connect(&emulator, &KV::BasicDebugger::exception, [this](const QString& text) { errors << text; });
        emulator.m_gameDir = folder.path();
        emulator.m_initFlags = Engine::StartOptions | Engine::StartSoundOff;
        emulator.m_startId = Engine::MCommonLoop::Options;
        folder.write(QString::fromLatin1(StateFile), QByteArray::fromStdString(states));
        started = emulator.start(nullptr);
        if (!started)
            return;
        table = std::make_unique<MachineTest::PlayerTable>();
        character = MachineTest::compileCharacter(states);
        if (!character)
            return;
        emulator.fighters = {&table->place(1, character.get(), 1), &table->place(2, character.get(), 2)};
        // Leave the options screen's frame: the next step is the fight frame's.
        g_system->loop.phase = 0;
    }
    ~EmulatorSteps() override
    {
        table.reset();
        character.reset();
        emulator.stop();
    }
    MPlayer& first() { return *emulator.fighters[0]; }
    MPlayer& second() { return *emulator.fighters[1]; }
    // The variables 0 to 3 of a player.
    static std::vector<int> vars(const MPlayer& player)
    {
        return {int(player.var[0]), int(player.var[1]), int(player.var[2]), int(player.var[3])};
    }

    FlowTest::GameFolder folder;
    SteppedFight emulator;
    bool started = false;
    std::unique_ptr<MachineTest::PlayerTable> table;
    Engine::MReleased<Engine::MCharacterData> character;
    QStringList errors;
    int interrupts = 0;
};

// The 1-based line of the header of controller "add <index>" in the state file.
int headerLine(int index)
{
    const std::size_t at = states.find("[State add " + std::to_string(index) + "]");
    return 1 + int(std::count(states.begin(), states.begin() + std::ptrdiff_t(at), '\n'));
}

TEST_F(EmulatorSteps, StepOverRunsToTheNextControllerOrTheOtherPlayer)
{
    ASSERT_TRUE(started);
    ASSERT_TRUE(character);
    // The first step point: before statedef -1's trigger line of the first player.
    emulator.stepInto();
    EXPECT_EQ(first().machine.outerPhase, 3);
    EXPECT_EQ(vars(first()), (std::vector<int>{0, 0, 0, 0}));
    struct Expected
    {
        std::vector<int> vars;
        int phase;
        int controller;
    };
    // Each step over ends before the next controller's first trigger line, whatever its lines.
    const Expected overs[] = {
        {{1, 0, 0, 0}, 5, 0}, // -1's controller ran, -1 ended: state 0's first trigger line
        {{1, 1, 0, 0}, 5, 1},
        {{1, 1, 1, 0}, 5, 2}, // over two trigger lines and the controller
    };
    for (const Expected& e : overs) {
        emulator.stepOver();
        EXPECT_EQ(vars(first()), e.vars);
        EXPECT_EQ(first().machine.outerPhase, e.phase);
        EXPECT_EQ(first().machine.controllerIndex, e.controller);
        EXPECT_EQ(g_system->loop.slot, 0);
    }
    // ChangeState's line does not hold and the first player's tick ends inside this step: it
    // stops at the second player's first step point, before its first trigger line.
    emulator.stepOver();
    EXPECT_EQ(g_system->loop.slot, 1);
    EXPECT_EQ(vars(second()), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(emulator.frameEnded());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EmulatorSteps, StepOutLeavesTheSpecialStatedefAndTheState)
{
    ASSERT_TRUE(started);
    ASSERT_TRUE(character);
    emulator.stepInto();
    ASSERT_EQ(first().machine.outerPhase, 3);
    // Out of statedef -1: state 0 has begun and nothing of it ran.
    emulator.stepOut();
    EXPECT_EQ(first().machine.outerPhase, 5);
    EXPECT_EQ(vars(first()), (std::vector<int>{1, 0, 0, 0}));
    // State 0 never changes in the first tick: out runs to the second player.
    emulator.stepOut();
    EXPECT_EQ(vars(first()), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(g_system->loop.slot, 1);
    // To the second tick's state 0, then out of it into state 200, before its controller.
    emulator.stepFrame();
    emulator.stepInto();
    emulator.stepOut();
    EXPECT_EQ(g_system->loop.slot, 0);
    emulator.stepOut();
    EXPECT_EQ(int(first().stateNo), 200);
    EXPECT_EQ(first().machine.outerPhase, 5);
    EXPECT_EQ(vars(first()), (std::vector<int>{2, 2, 2, 0}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EmulatorSteps, StepIntoStopsAtEveryTriggerLineAndController)
{
    ASSERT_TRUE(started);
    ASSERT_TRUE(character);
    // Per player and tick, a stop before each trigger line evaluated and before each controller
    // runs: -1's 1 + 1, then 1 + 1, 2 + 1 and ChangeState's 1 in state 0; the tick's end is a
    // step point of its own only for the last player.
    int steps = 0;
    std::set<unsigned> stoppedAt;
    while (!emulator.frameEnded() && steps < 100) {
        emulator.stepInto();
        ++steps;
        QString file;
        unsigned at = 0;
        if (g_system->loop.slot == 0 && emulator.currentCode(file, at))
            stoppedAt.insert(at);
    }
    // Every trigger line the first tick evaluates, first lines included, is a stop.
    std::set<unsigned> triggerLines;
    const std::string evaluated = states.substr(0, states.find("[Statedef 200]"));
    for (std::size_t at = evaluated.find("\ntrigger"); at != std::string::npos; at = evaluated.find("\ntrigger", at + 1))
        triggerLines.insert(unsigned(2 + std::count(evaluated.begin(), evaluated.begin() + std::ptrdiff_t(at), '\n')));
    EXPECT_EQ(triggerLines.size(), 5u);
    for (unsigned line : triggerLines)
        EXPECT_EQ(stoppedAt.count(line), 1u) << line;
    EXPECT_EQ(vars(first()), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(vars(second()), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(steps, 2 * 8 + 1);
    EXPECT_EQ(g_system->gameTick, 1);
}

TEST_F(EmulatorSteps, LineBreakpointsStopTheFrameWithTheirConditionsAndHitCounts)
{
    ASSERT_TRUE(started);
    ASSERT_TRUE(character);
    const int line = headerLine(2);
    const auto breakpoint = [&](const char* condition, unsigned ignoreCount) {
        auto made = std::make_unique<TestBreakpoint>(QString::fromLatin1(condition), ignoreCount, false,
                                                     KV::BasicDebugger::Breakpoint::FileLine);
        made->m_file = folder.path() + QString::fromLatin1(StateFile);
        made->m_line = line;
        return made;
    };
    // A condition that never holds: the frame runs through.
    const auto never = breakpoint("1 == 2", 0);
    ASSERT_TRUE(emulator.addBreakpoint(never.get()));
    emulator.stepFrame();
    EXPECT_TRUE(emulator.frameEnded());
    EXPECT_EQ(interrupts, 0);
    emulator.removeBreakpoint(never.get());

    // Every second hit: the second player's pass of the line, mid-frame.
    const auto second = breakpoint("1 + 1 == 2", 1);
    ASSERT_TRUE(emulator.addBreakpoint(second.get()));
    emulator.stepFrame();
    EXPECT_EQ(interrupts, 1);
    EXPECT_FALSE(emulator.frameEnded());
    EXPECT_EQ(g_system->loop.slot, 1);
    QString file;
    unsigned at = 0;
    ASSERT_TRUE(emulator.currentCode(file, at));
    EXPECT_EQ(file, QString::fromLatin1(StateFile));
    EXPECT_EQ(at, unsigned(line));
    // The rest of the frame; then both players are in state 200 and never reach the line.
    emulator.stepFrame();
    EXPECT_TRUE(emulator.frameEnded());
    emulator.stepFrame();
    EXPECT_TRUE(emulator.frameEnded());
    EXPECT_EQ(int(first().stateNo), 200);
    EXPECT_EQ(interrupts, 1);
    emulator.removeBreakpoint(second.get());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EmulatorSteps, ADataBreakpointStopSaysWhatChangedAndWhichLineChangedIt)
{
    ASSERT_TRUE(started);
    ASSERT_TRUE(character);
    QStringList output;
    QObject::connect(&emulator, &KV::BasicDebugger::outputString, [&](const QString& text) { output << text; });
    // The first player's var 3, which only state 200's controller adds to, in the second tick.
    TestBreakpoint onChange;
    auto* var3 = new MDebugValue(MDebugChild::IntegerType, MEmulFields::item(MEmulFields::Player, 49, 1, 3), nullptr);
    ASSERT_TRUE(var3->setBreakpoint(&onChange, &emulator));
    for (int frame = 0; frame < 5 && interrupts == 0; ++frame)
        emulator.stepFrame();
    ASSERT_EQ(interrupts, 1);
    EXPECT_EQ(vars(first()), (std::vector<int>{2, 2, 2, 1}));

    // The stop marks the controller's line, though the game stands past it.
    QString file;
    unsigned at = 0;
    ASSERT_TRUE(emulator.currentCode(file, at));
    EXPECT_EQ(at, unsigned(headerLine(3)));
    EXPECT_TRUE(file.endsWith(QLatin1String("test.cns"))) << qPrintable(file);
    const QList<KV::BasicDebugger::StackPointer> stack = emulator.dumpStack();
    ASSERT_EQ(stack.size(), 1);
    const QString expected = QStringLiteral("changed from 0 to 1 at line %1 of ").arg(headerLine(3));
    EXPECT_TRUE(stack[0].function.contains(expected)) << qPrintable(stack[0].function);
    EXPECT_EQ(stack[0].line, unsigned(headerLine(3)));
    EXPECT_EQ(stack[0].fileName, file);
    ASSERT_EQ(output.size(), 1);
    EXPECT_TRUE(output[0].contains(expected)) << qPrintable(output[0]);
    EXPECT_FALSE(output[0].contains(QLatin1String("0x")));

    // The next step stands where the game does again.
    emulator.stepInto();
    ASSERT_FALSE(emulator.dumpStack()[0].function.contains(QLatin1String("changed")));
    var3->dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EmulatorSteps, AStopOutsideTheStateMachinesShowsTheLastLineTheRunStoodAt)
{
    ASSERT_TRUE(started);
    ASSERT_TRUE(character);
    emulator.stepInto();
    // Out and out again until a step ends where no state machine stands: the frame's end.
    int outs = 0;
    while (!g_system->codeFile.isEmpty() && outs < 20) {
        emulator.stepOut();
        ++outs;
    }
    ASSERT_TRUE(g_system->codeFile.isEmpty());
    QString file;
    unsigned at = 0;
    ASSERT_TRUE(emulator.currentCode(file, at));
    EXPECT_EQ(file, QString::fromLatin1(StateFile));
    const std::string text = states.substr(0, states.size());
    std::size_t begin = 0;
    for (unsigned line = 1; line < at && begin != std::string::npos; ++line)
        begin = text.find('\n', begin) + 1;
    ASSERT_NE(begin, std::string::npos);
    const std::string shown = text.substr(begin, text.find('\n', begin) - begin);
    EXPECT_TRUE(shown.rfind("trigger", 0) == 0 || shown.rfind("[State", 0) == 0) << shown;
    // The call stack names the player, its state and the controller it stood at.
    const QList<KV::BasicDebugger::StackPointer> stack = emulator.dumpStack();
    ASSERT_EQ(stack.size(), 1);
    EXPECT_EQ(stack[0].line, at);
    EXPECT_TRUE(stack[0].function.contains(QLatin1String(": state 0, "))) << qPrintable(stack[0].function);
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
