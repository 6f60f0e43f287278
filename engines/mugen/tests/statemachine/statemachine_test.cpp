// The players' state machine: the order of the special statedefs and the current state, the
// trigger groups, persistence, entering a state, the built-in rules, the critical paths and
// the debugger's stepping.
#include "support/machinerig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/states/mstack.h"
#include "engine/states/mstate.h"
#include "engine/states/mstatedef.h"
#include "engine/states/statecontroller.h"
#include "engine/support/criticalerror.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::MPlayer;
using MachineTest::MachineRig;

std::string varAdd(int index, int value, const std::string& triggers, int persistent = 1)
{
    return "[State a]\ntype = VarAdd\nv = " + std::to_string(index) + "\nvalue = " + std::to_string(value) + "\n"
           + triggers + "persistent = " + std::to_string(persistent) + "\n";
}

// Every statedef of the text with a controller that does nothing more.
std::string withNull(const std::string& states)
{
    std::string text;
    std::size_t from = 0;
    for (std::size_t at = states.find("[Statedef", 1); at != std::string::npos; at = states.find("[Statedef", at + 1)) {
        text += states.substr(from, at - from) + "[State n]\ntype = Null\ntrigger1 = 1\n";
        from = at;
    }
    return text + states.substr(from) + "[State n]\ntype = Null\ntrigger1 = 1\n";
}

std::string changeState(int value, const std::string& triggers = "trigger1 = 1\n")
{
    return "[State c]\ntype = ChangeState\nvalue = " + std::to_string(value) + "\n" + triggers;
}

TEST(StateMachine, PersistenceCountsTicksInOneSignedByte)
{
    struct Case
    {
        int persistent;
        int runs;
    };
    // 100 ticks in one state; 300 keeps its low byte, 44, and 200 is a negative byte.
    const Case cases[] = {{1, 100}, {0, 1}, {-1, 1}, {3, 34}, {300, 3}, {200, 100}};
    for (const Case& c : cases) {
        MachineRig rig;
        auto* data = rig.character("[Statedef 0]\ntype = S\nphysics = N\n" + varAdd(0, 1, "trigger1 = 1\n", c.persistent));
        ASSERT_TRUE(data);
        MPlayer& p = rig.place(1, data, 2);
        for (int t = 0; t < 100; ++t)
            rig.tickAll();
        EXPECT_EQ(int(p.var[0]), c.runs) << "persistent " << c.persistent;
        EXPECT_EQ(int(p.stateTime), 100);
    }
}

TEST(StateMachine, TriggerGroupsDecideInOrder)
{
    struct Case
    {
        const char* triggers;
        bool runs;
    };
    const Case cases[] = {
        {"triggerall = 1\ntriggerall = 1\ntrigger1 = 1\n", true},
        {"triggerall = 1\ntriggerall = 0\ntrigger1 = 1\n", false},
        {"trigger1 = 0\ntrigger2 = 1\n", true},
        {"trigger1 = 0\ntrigger3 = 1\n", false},
        {"triggerall = 0\ntrigger1 = 1\n", false},
        {"triggerall = 1\ntrigger1 = 1\ntrigger1 = 0\ntrigger2 = 1\n", true},
        {"trigger1 = 1\ntrigger1 = 0\n", false},
        {"trigger1 = 1\ntrigger1 = 2\n", true},
    };
    std::string states = "[Statedef 0]\ntype = S\nphysics = N\n";
    for (int i = 0; i < int(sizeof cases / sizeof cases[0]); ++i)
        states += varAdd(i, 1, cases[i].triggers);
    MachineRig rig;
    auto* data = rig.character(states);
    ASSERT_TRUE(data);
    MPlayer& p = rig.place(1, data, 2);
    rig.tickAll();
    for (int i = 0; i < int(sizeof cases / sizeof cases[0]); ++i)
        EXPECT_EQ(int(p.var[i]), cases[i].runs ? 1 : 0) << cases[i].triggers;
}

TEST(StateMachine, SpecialStatedefsRunBeforeTheCurrentState)
{
    // -3 adds 1, -2 adds 10, -1 adds 100 and changes to state 5, which ends -1 at once; the
    // new state runs in the same tick.
    const std::string states = "[Statedef -3]\n" + varAdd(0, 1, "trigger1 = 1\n") + "[Statedef -2]\n"
                               + varAdd(0, 10, "trigger1 = 1\n") + "[Statedef -1]\n" + varAdd(0, 100, "trigger1 = 1\n")
                               + changeState(5) + varAdd(1, 1, "trigger1 = 1\n") + "[Statedef 0]\ntype = S\n"
                               + varAdd(2, 1, "trigger1 = 1\n") + "[Statedef 5]\ntype = S\nphysics = N\n"
                               + varAdd(3, 1, "trigger1 = 1\n");
    MachineRig rig;
    auto* data = rig.character(states);
    ASSERT_TRUE(data);
    MPlayer& p = rig.place(1, data, 2);
    rig.tickAll();
    EXPECT_EQ(int(p.var[0]), 111);
    EXPECT_EQ(int(p.var[1]), 0);
    EXPECT_EQ(int(p.var[2]), 0);
    EXPECT_EQ(int(p.var[3]), 1);
    EXPECT_EQ(int(p.stateNo), 5);
    EXPECT_EQ(int(p.prevStateNo), 0);
    // A helper of a normal type runs only statedef -1, and not even that without key control.
    MPlayer& helper = rig.place(5, data, 2);
    helper.isHelper = true;
    helper.helperType = 0;
    helper.stateNo = 5;
    rig.tickAll();
    EXPECT_EQ(int(helper.var[0]), 100);
    helper.noKeyCtrl = true;
    rig.tickAll();
    EXPECT_EQ(int(helper.var[0]), 100);
    EXPECT_EQ(int(helper.var[3]), 2);
}

TEST(StateMachine, EnteringAStateAppliesTheStatedef)
{
    std::string states = "[Statedef 0]\ntype = A\nmovetype = A\nphysics = N\nctrl = 0\nvelset = 2, -3\n"
                               "poweradd = 50\nsprpriority = 3\njuggle = 4\n"
                               "[Statedef 1]\nctrl = 3\nanim = -2\njuggle = -2\nphysics = N\n"
                               "[Statedef 2]\nhitdefpersist = 1\nphysics = N\n";
    states = withNull(states);
    MachineRig rig;
    auto* data = rig.character(states);
    ASSERT_TRUE(data);
    MPlayer& p = rig.place(1, data, 2);
    rig.clearReports();
    rig.tickAll();
    EXPECT_EQ(int(p.stateType), int(Engine::MStateDef::TypeAir));
    EXPECT_EQ(int(p.moveType), 1);
    EXPECT_FALSE(p.ctrl);
    EXPECT_DOUBLE_EQ(p.vel.x, -2.0);
    EXPECT_DOUBLE_EQ(p.vel.y, -3.0);
    EXPECT_EQ(*p.powerOwner, 50);
    EXPECT_EQ(int(p.sprPriority), 3);
    EXPECT_EQ(p.hitDef.juggle, 4);
    // Later ticks leave the statedef alone.
    p.vel.x = 0;
    rig.tickAll();
    EXPECT_DOUBLE_EQ(p.vel.x, 0.0);
    // A statedef without a type stands; out-of-range values warn and change nothing.
    p.changeState(1);
    rig.tickAll();
    EXPECT_EQ(int(p.stateType), int(Engine::MStateDef::TypeStand));
    EXPECT_EQ(int(p.moveType), 0);
    EXPECT_FALSE(p.ctrl);
    EXPECT_EQ(p.hitDef.juggle, 4);
    const std::string log = MachineRig::log();
    for (const char* message : {"ctrl in statedef should be 1 or 0", "illegal anim number", "Illegal juggle points"})
        EXPECT_NE(log.find(message), std::string::npos) << message;
    // hitdefpersist keeps the HitDef; without it a new state ends it.
    p.hitDef.active = true;
    p.changeState(2);
    rig.tickAll();
    EXPECT_TRUE(p.hitDef.active);
    p.changeState(1);
    rig.tickAll();
    EXPECT_FALSE(p.hitDef.active);
    EXPECT_EQ(p.hitDef.guardDist, 160);
}

TEST(StateMachine, BuiltInRulesChangeStatesWithinTheTick)
{
    // Landing from an air state goes to 52 in the same tick; 52 goes to 140, which stands at
    // once when its action has ended (there is none).
    const std::string states = "[Statedef 0]\ntype = S\nphysics = S\n" + varAdd(2, 1, "trigger1 = 1\n")
                               + withNull("[Statedef 50]\ntype = A\nphysics = A\n[Statedef 105]\ntype = A\nphysics = A\n")
                               + "[Statedef 52]\ntype = S\nphysics = N\n"
                               + varAdd(0, 1, "trigger1 = 1\n") + changeState(140) + "[Statedef 140]\ntype = S\n"
                               + varAdd(1, 1, "trigger1 = 1\n");
    MachineRig rig;
    auto* data = rig.character(states);
    ASSERT_TRUE(data);
    MPlayer& p = rig.place(1, data, 2);
    p.changeState(50);
    p.pos.y = -0.2;
    p.vel.y = 1;
    rig.tickAll();
    EXPECT_EQ(int(p.var[0]), 1);
    EXPECT_EQ(int(p.var[1]), 1);
    EXPECT_EQ(int(p.var[2]), 1);
    EXPECT_EQ(int(p.stateNo), 0);
    EXPECT_EQ(int(p.prevStateNo), 140);
    EXPECT_TRUE(p.guarding);
    // State 105 keeps falling.
    p.changeState(105);
    p.pos.y = -0.2;
    p.vel.y = 1;
    rig.tickAll();
    EXPECT_EQ(int(p.stateNo), 105);
    EXPECT_GT(p.pos.y, 0.0);
}

TEST(StateMachine, ChangesWithoutEndStopAfter2500Loops)
{
    const std::string states = "[Statedef 0]\n" + changeState(1) + "[Statedef 1]\n" + changeState(0)
                               + "[Statedef 2]\ntype = S\nphysics = N\n" + varAdd(0, 1, "trigger1 = 1\n");
    MachineRig rig;
    auto* data = rig.character(states);
    ASSERT_TRUE(data);
    MPlayer& p = rig.place(1, data, 2);
    rig.clearReports();
    EXPECT_THROW(MachineRig::tick(p), const char*);
    EXPECT_NE(rig.errors().find("State machine stuck in loop (stopped after 2500 loops): 0 for kfm\n"
                                "Check your states for infinite ChangeState loops.\n"),
              std::string::npos)
        << rig.errors();
    // The next run starts the tick afresh.
    EXPECT_EQ(p.machine.outerPhase, 0);
    EXPECT_EQ(p.machine.innerPhase, 0);
    p.changeState(2);
    MachineRig::tick(p);
    EXPECT_EQ(int(p.var[0]), 1);
}

// A critical error inside a state ends the run with its message; the same player then runs
// another state, and another player the same program, soundly.
TEST(StateMachine, CriticalPathsEndTheRunAndLeaveTheNextSound)
{
    std::string deep = "1";
    for (int level = 0; level < 12; ++level)
        deep = "1 || 1 ^^ 1 && 1 | 1 ^ 1 & 1 = 1 > 1 + 1 * 1 ** cond(1, " + deep + ", 0)";
    std::string many = "[Statedef 4]\n";
    for (int i = 0; i < 513; ++i)
        many += "[State n]\ntype = Null\ntrigger1 = 1\n";
    std::string enough = "[Statedef 5]\ntype = S\nphysics = N\n";
    for (int i = 0; i < 511; ++i)
        enough += "[State n]\ntype = Null\ntrigger1 = 1\n";
    // The runs after the error evaluate on the stack.
    enough += varAdd(0, 1, "trigger1 = 1 + 1 = 2\n");
    const std::string states = "[Statedef 0]\ntype = S\nphysics = N\n" + varAdd(0, 1, "trigger1 = 1 + 1 = 2\n")
                               + "[Statedef 1]\n[State u]\ntype = Null\ntrigger1 = 1\n"
                               + "[Statedef 2]\n[State u]\ntype = Null\ntrigger1 = 0\n" + varAdd(0, 1, "trigger1 = 1\n")
                               + "[Statedef 3]\n" + varAdd(0, 1, "trigger1 = " + deep + "\n") + many + enough
                               + "[Statedef 6]\n[State m]\ntype = VarAdd\nv = 0\nvalue = 1 + 2\ntrigger1 = 1\n";
    MachineRig rig;
    auto* data = rig.character(states);
    ASSERT_TRUE(data);
    MPlayer& p = rig.place(1, data, 2);
    MPlayer& other = rig.place(2, data, 2);
    // A type the executor has no handler for; the loader refuses every such name.
    for (int number : {1, 2})
        data->stateDefs->itemAt(data->stateDefs->find(number, 0))->states->itemAt(0)->type = Engine::CtrlUnknown;
    // Shortened by its operator, the program leaves two values.
    Engine::MStateDef* malformed = data->stateDefs->itemAt(data->stateDefs->find(6, 0));
    Engine::MInstructionScope& value = malformed->states->itemAt(0)->p[0];
    ASSERT_EQ(value.length, 3);
    --value.length;
    struct Case
    {
        int state;
        const char* error;
        const char* lastError;
    };
    const Case cases[] = {
        {1, "PlayerSCtrl not recognised\n", ""},
        {3, "", "Expression stack overflow."},
        {4, "State 4 can only have max of 512 controllers\n", ""},
        {6, "", "(test.cns: line "},
    };
    for (const Case& c : cases) {
        rig.clearReports();
        p.changeState(c.state);
        EXPECT_THROW(MachineRig::tick(p), const char*) << c.state;
        EXPECT_NE(rig.errors().find(c.error), std::string::npos) << c.state << ": " << rig.errors();
        EXPECT_NE(std::string(Engine::g_lastError).find(c.lastError), std::string::npos) << Engine::g_lastError;
        EXPECT_EQ(p.machine.outerPhase, 0);
        for (MPlayer* runner : {&p, &other}) {
            const int before = runner->var[0];
            runner->changeState(runner == &p ? 0 : 5);
            MachineRig::tick(*runner);
            EXPECT_EQ(int(runner->var[0]), before + 1) << c.state;
        }
        EXPECT_EQ(Engine::s_stack.top(), -1);
    }
    ++value.length;
    // An unknown controller whose triggers do not hold runs nothing.
    p.changeState(2);
    MachineRig::tick(p);
    EXPECT_EQ(int(p.stateNo), 2);
}

TEST(StateMachine, AValueMissingAtLoadEndsTheLoadAndNotTheNext)
{
    MachineRig rig;
    EXPECT_THROW(rig.character("[Statedef 0]\n[State v]\ntype = VarRangeSet\nfirst = 1\ntrigger1 = 1\n"), const char*);
    EXPECT_STREQ(Engine::g_lastError, "VarRangeSet value not specified.");
    auto* data = rig.character("[Statedef 0]\ntype = S\n[State v]\ntype = VarRangeSet\nvalue = 7\ntrigger1 = 1\n");
    ASSERT_TRUE(data);
    MPlayer& p = rig.place(1, data, 1);
    MachineRig::tick(p);
    EXPECT_EQ(int(p.var[0]), 7);
    EXPECT_EQ(int(p.var[59]), 7);
}

// The program of the stepping runs: every kind of trigger line, persistence, the special
// statedefs, a jump that lands and the built-in rules that follow it.
const char* const SteppingStates = R"([Statedef -3]
[State a]
type = VarAdd
v = 1
value = 1
trigger1 = 1
[State b]
type = VarAdd
v = 2
value = 2
triggerall = 1
trigger1 = 0
trigger2 = 1
trigger2 = 1
[Statedef -2]
[State c]
type = VarAdd
fv = 0
value = 0.5
triggerall = 1
triggerall = 1
trigger1 = 1
[Statedef -1]
[State d]
type = LifeAdd
value = -1
trigger1 = 0
trigger2 = 1
[Statedef 0]
type = A
physics = A
velset = 1.5, -6
[State e]
type = VarAdd
v = 0
value = 1
persistent = 3
trigger1 = 1
[State f]
type = PowerAdd
value = 7
persistent = 5
trigger1 = 1
[State g]
type = VelAdd
x = 0.25
persistent = 2
trigger1 = 1
[State h]
type = PosAdd
y = -0.5
persistent = 0
trigger1 = 1
[Statedef 52]
type = S
physics = S
[State i]
type = VarAdd
v = 3
value = 1
trigger1 = 1
[State j]
type = ChangeState
value = 140
trigger1 = 1
[State k]
type = VarAdd
v = 4
value = 1
trigger1 = 1
[Statedef 140]
type = S
[State l]
type = Null
trigger1 = 1
)";

TEST(StateMachine, SteppingASideOnePlayerGivesTheUninterruptedTicks)
{
    MachineRig rig;
    auto* steppedData = rig.character(SteppingStates);
    auto* wholeData = rig.character(SteppingStates, "kfm2");
    ASSERT_TRUE(steppedData && wholeData);
    // Side 1 stops after each line; side 2, with a character of its own, runs each tick whole.
    MPlayer& a = rig.place(1, steppedData, 1);
    MPlayer& b = rig.place(2, wholeData, 2);
    a.facing = b.facing = 1;
    a.pos = b.pos;
    int steps = 0;
    for (int t = 0; t < 120; ++t) {
        steps += MachineRig::tick(a);
        EXPECT_EQ(MachineRig::tick(b), 1);
        ++Engine::g_system->gameTick;
        const auto expected = MachineTest::PlayerTrace::of(b);
        const auto actual = MachineTest::PlayerTrace::of(a);
        ASSERT_TRUE(actual == expected) << "tick " << t << "\n" << describe(actual) << "\n" << describe(expected);
    }
    EXPECT_GT(int(b.var[3]), 1);
    EXPECT_EQ(int(b.var[4]), 0);
    // Every trigger line and every controller was a call of its own.
    EXPECT_GT(steps, 120 * 8);
}

} // namespace
