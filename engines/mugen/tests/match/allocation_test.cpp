// A running round allocates nothing on the heap from one frame to the next.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"

#include "match/matchrig.h"
#include "support/allocationcounter.h"

#include <gtest/gtest.h>

namespace {

TEST(Allocation, NoneInAHundredFramesOfARound)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/mrhodesert.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
    ASSERT_EQ(Engine::g_system->roundState, Engine::MGameSystem::RoundFight);
    // Walking in and attacking, as a round goes.
    MatchRig::key('d', true);
    ASSERT_TRUE(rig.runFrames(30)) << rig.failure();
    long allocations = 0;
    bool ran = true;
    {
        const EngineTest::AllocationCounter counter;
        for (int f = 0; f < 100 && ran; ++f) {
            MatchRig::key('f', f % 10 == 0);
            ran = rig.runFrames(1);
        }
        allocations = counter.count();
    }
    MatchRig::key('d', false);
    ASSERT_TRUE(ran) << rig.failure();
    EXPECT_EQ(allocations, 0);
}

} // namespace

namespace {

// GameMakeAnim's animations take playbacks made with the game.
TEST(Allocation, NoneWhileAGameAnimationPlays)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "sonic", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
    // Sonic's recovery on the ground makes a shockwave on its second tick.
    rig.player(2)->changeState(5201);
    long allocations = 0;
    bool ran = false;
    {
        const EngineTest::AllocationCounter counter;
        ran = rig.runFrames(30);
        allocations = counter.count();
    }
    ASSERT_TRUE(ran) << rig.failure();
    EXPECT_EQ(allocations, 0);
}

} // namespace
