// Breakpoint conditions over the value tree of a fixture match: for each kind of operator, a
// frame breakpoint whose condition reads the players' values stops on exactly the frames where
// the same test of the game's own values holds.
#include "match/matchrig.h"

#include "debugger/mdebugbreakpoint.h"
#include "debugger/memuldatamodel.h"
#include "debugger/values/mconditionnames.h"
#include "debugger/values/mdebugvaluetree.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"

#include "support/nullemulator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Engine::MPlayer;
using Engine::g_system;

// Looks names up in the tree, as the emulator does.
class TreeDebugger : public KVTest::NullDebugger
{
public:
    // The tree is kept by reference, so it must outlive the debugger.
    explicit TreeDebugger(const MDebugModel& tree)
        : m_tree(tree)
    {
    }
    KV::Variable* variable(const QString& name) const override { return m_tree.variable(name); }

private:
    const MDebugModel& m_tree;
};

// A breakpoint reduced to its condition: it is a frame breakpoint, is not one-shot and has an
// ignore count of 0, so nothing but the condition text should decide whether a frame stops.
class FrameBreakpoint : public KV::BasicDebugger::Breakpoint
{
public:
    explicit FrameBreakpoint(const char* condition)
        : m_condition(QString::fromLatin1(condition))
    {
    }
    int type() const override { return Frame; }
    void moveTo(int) override {}
    void ignore() override { ++ignored; }
    bool oneShot() const override { return false; }
    unsigned ignoreCount() const override { return 0; }
    QString condition() const override { return m_condition; }
    QString function() const override { return QString(); }
    QString fileName() const override { return QString(); }
    int lineNumber() const override { return 0; }
    std::uint64_t dataAddress() const override { return 0; }

    int ignored = 0;

private:
    QString m_condition;
};

using Test = std::function<bool(const MPlayer& first, const MPlayer& second)>;

// Pairs a condition's text with the same test written in C++ on the engine's players. The text
// counts players from 0, so players[0] is the first argument and players[1] the second.
struct Case
{
    const char* condition;
    // Must express exactly what the text says, integer arithmetic included, because the two
    // results are compared on each fight frame.
    Test holds;
    // The fight makes it both hold and fail.
    bool varies;
};

int life(const MPlayer& p)
{
    return p.life.value();
}
int state(const MPlayer& p)
{
    return p.stateNo.value();
}
float x(const MPlayer& p)
{
    return float(p.pos.x);
}

const std::vector<Case>& cases()
{
    // Built once, so an index means the same case in the table, the records and the counters. Some
    // bounds follow from integer rules: life / 100 == 9 holds for 900 to 999 (957 / 100 is 9),
    // life >> 4 < 60 holds below 960 (959 >> 4 is 59, 960 >> 4 is 60), and 1 << 10 is 1024, above
    // a full life of 1000. ~state == -1 holds for state 0 alone.
    static const std::vector<Case> table = {
        // Comparisons, integers and floats.
        {"players[0].life < 1000", [](const MPlayer& a, const MPlayer&) { return life(a) < 1000; }, true},
        {"players[0].life <= 900", [](const MPlayer& a, const MPlayer&) { return life(a) <= 900; }, true},
        {"players[0].state.no == 0", [](const MPlayer& a, const MPlayer&) { return state(a) == 0; }, true},
        {"players[1].state.no != 0", [](const MPlayer&, const MPlayer& b) { return state(b) != 0; }, true},
        {"players[0].pos.x > players[1].pos.x - 100", [](const MPlayer& a, const MPlayer& b) { return x(a) > x(b) - 100; }, false},
        {"players[1].pos.x >= 0.5", [](const MPlayer&, const MPlayer& b) { return x(b) >= 0.5f; }, false},
        // Logic.
        {"players[0].state.no == 0 && players[1].state.no == 0",
         [](const MPlayer& a, const MPlayer& b) { return state(a) == 0 && state(b) == 0; }, true},
        {"players[0].life < 1000 || players[1].life < 1000",
         [](const MPlayer& a, const MPlayer& b) { return life(a) < 1000 || life(b) < 1000; }, true},
        {"!(players[0].state.no == 0)", [](const MPlayer& a, const MPlayer&) { return state(a) != 0; }, true},
        // Arithmetic.
        {"players[0].life + players[1].life < 1900", [](const MPlayer& a, const MPlayer& b) { return life(a) + life(b) < 1900; }, true},
        {"players[1].life - players[0].life > 0", [](const MPlayer& a, const MPlayer& b) { return life(b) - life(a) > 0; }, true},
        {"players[0].life * 2 < 1900", [](const MPlayer& a, const MPlayer&) { return life(a) * 2 < 1900; }, true},
        {"players[0].life / 100 == 9", [](const MPlayer& a, const MPlayer&) { return life(a) / 100 == 9; }, false},
        {"players[0].state.no % 2 == 1", [](const MPlayer& a, const MPlayer&) { return state(a) % 2 == 1; }, false},
        {"-players[0].pos.x > 0", [](const MPlayer& a, const MPlayer&) { return -x(a) > 0; }, false},
        // Bits.
        {"players[0].state.no & 1", [](const MPlayer& a, const MPlayer&) { return (state(a) & 1) != 0; }, false},
        {"(players[1].state.no | 1) == 1", [](const MPlayer&, const MPlayer& b) { return (state(b) | 1) == 1; }, true},
        {"(players[0].life ^ players[1].life) != 0", [](const MPlayer& a, const MPlayer& b) { return (life(a) ^ life(b)) != 0; }, true},
        {"players[0].life >> 4 < 60", [](const MPlayer& a, const MPlayer&) { return (life(a) >> 4) < 60; }, true},
        {"(1 << 10) > players[0].life", [](const MPlayer& a, const MPlayer&) { return (1 << 10) > life(a); }, false},
        {"~players[0].state.no == -1", [](const MPlayer& a, const MPlayer&) { return ~state(a) == -1; }, true},
    };
    return table;
}

// Members are destroyed in reverse order, so the tree goes before the model it registered with,
// and the rig that runs the game goes last.
class FixtureMatchConditions : public ::testing::Test
{
protected:
    FixtureMatchConditions()
    {
        // The current model is global. The earlier one is kept so that the destructor can put it
        // back for whatever runs after this test.
        previous = MDebugDataModel::m_currModel;
        MDebugDataModel::m_currModel = &model;
    }
    ~FixtureMatchConditions() override
    {
        // The tree is finished while its model is still the current one; the global pointer is
        // restored as the last step.
        tree.finish();
        // There may be no game system when the rig failed to start, and the destructor runs after
        // such a failed assertion too.
        if (g_system) {
            g_system->debugBG.setBGObserver(nullptr);
            g_system->debugBG.setBGCtrlObserver(nullptr);
        }
        // No event loop runs here, so objects given to deleteLater would linger past the test. The
        // null receiver means the pending deletions of all objects are carried out now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MDebugDataModel::m_currModel = previous;
    }

    MatchRig rig;
    MEmulDataModel model;
    MDebugDataModel* previous = nullptr;
    MDebugValueTree tree;
};

// Runs one fight with a breakpoint per case and compares, frame by frame, the evaluated condition
// with the C++ test. Afterwards it checks that the fight really exercised the cases, since a
// condition that stayed false throughout would prove little.
TEST_F(FixtureMatchConditions, EachOperatorStopsOnTheFramesWhereItHolds)
{
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "sonic", "stages/pacman.def")) << rig.failure();
    // A fixed draw of the game's chances: a fight in which both sides get hit.
    g_system->rng.seed(3);
    // Both generators get a fixed seed, as a chance drawn from either could change which frames
    // satisfy a condition.
    g_system->matchRng.seed(3);
    tree.populate(nullptr, 0, -1);
    rig.computerControlled(8);
    TreeDebugger debugger(tree);

    // Declared before the records, which are handed raw pointers to these breakpoints and to the
    // debugger. Locals are destroyed in reverse order, so the records go first.
    std::vector<std::unique_ptr<FrameBreakpoint>> breakpoints;
    std::vector<std::unique_ptr<MDebugBreakpoint>> records;
    for (const Case& entry : cases()) {
        // The name check reports a bad condition and carries on, while a breakpoint that cannot be
        // set ends the test, because the loop below relies on one working record per case.
        EXPECT_TRUE(MConditionNames::instance().problem(QString::fromLatin1(entry.condition)).isEmpty())
            << entry.condition;
        breakpoints.push_back(std::make_unique<FrameBreakpoint>(entry.condition));
        records.push_back(std::make_unique<MDebugBreakpoint>());
        ASSERT_TRUE(records.back()->setBreakpoint(breakpoints.back().get(), &debugger)) << entry.condition;
    }
    int stops = 0;
    // A connection without a context object calls the lambda directly, so the counter is already
    // up to date when testAndTrigger() returns.
    QObject::connect(&debugger, &KV::BasicDebugger::interrupted, [&](bool) { ++stops; });

    std::vector<int> held(cases().size());
    std::vector<int> failed(cases().size());
    int fightFrames = 0;
    // Stops after 1800 frames or when the rig cannot run another one. The assertion on the number
    // of fight frames then shows the rig's message if too few were played.
    for (int frame = 0; frame < 1800 && rig.runFrames(1); ++frame) {
        // Refreshes the model after the game's step and before any condition is read, so that both
        // sides of the comparison see the same frame.
        model.update();
        if (g_system->roundState != Engine::MGameSystem::RoundFight)
            continue;
        const MPlayer* first = rig.player(1);
        const MPlayer* second = rig.player(2);
        ASSERT_TRUE(first && second);
        ++fightFrames;
        for (std::size_t i = 0; i < cases().size(); ++i) {
            const bool expected = cases()[i].holds(*first, *second);
            // The counter is shared by all breakpoints, so the difference around one call tells
            // what that record alone caused: 1 when the condition holds, 0 otherwise.
            const int before = stops;
            EXPECT_EQ(records[i]->testAndTrigger(), expected) << cases()[i].condition << " at fight frame " << fightFrames;
            EXPECT_EQ(stops - before, expected ? 1 : 0) << cases()[i].condition;
            // The conditional picks the vector and the index applies to the result: a true outcome
            // for case 4 raises held[4], a false one failed[4].
            ++(expected ? held : failed)[i];
        }
    }
    // Needs at least 301 compared frames; otherwise a match that ended early would leave the
    // counters below with little meaning.
    ASSERT_GT(fightFrames, 300) << rig.failure();
    for (std::size_t i = 0; i < cases().size(); ++i) {
        EXPECT_GT(held[i], 0) << cases()[i].condition << " never held";
        // Cases not marked as varying may hold through the whole fight, as 1024 > life does, so no
        // failing frame is asked of them.
        if (cases()[i].varies)
            EXPECT_GT(failed[i], 0) << cases()[i].condition << " always held";
    }
}

} // namespace
