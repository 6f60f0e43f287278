// GameMakeAnim in a real fight: sonic's recovery on the ground leaves the common effects'
// small shockwave under the players, which the fight frame plays out once and removes.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/persistanim/mpersistanims.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mgeometry.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PersistAnims, SonicsGroundRecoveryLeavesAShockwaveThatPlaysOut)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "sonic", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
    Engine::MGameSystem& s = *Engine::g_system;
    ASSERT_EQ(s.roundState, Engine::MGameSystem::RoundFight);
    const Engine::MPersistAnims& anims = *s.persistAnims;
    Engine::MPlayer& sonic = *rig.player(2);
    // Its common states' 5201 makes action 60 (five elements of two ticks) on its second tick.
    sonic.changeState(5201);
    int shown = 0;
    for (int f = 0; f < 60; ++f) {
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
        if (anims.count() == 0)
            continue;
        ASSERT_EQ(anims.count(), 1u) << "frame " << f;
        ASSERT_TRUE(anims.placeAt(0)) << "frame " << f;
        const Engine::MPersistAnims::Place& place = *anims.placeAt(0);
        EXPECT_EQ(int(anims.animationAt(0)->actionNo), 60);
        EXPECT_EQ(anims.groupAt(0), Engine::MPersistAnims::Under);
        EXPECT_EQ(place.flip, sonic.facing != 1);
        if (shown++ == 0) {
            // Drawn where sonic stood when it was made, a tick of its motion ago.
            const Engine::MPointF origin = s.cameraScreenOrigin();
            EXPECT_NEAR(place.at.x - std::round(origin.x), sonic.screenPacket.posX, 1.0);
            EXPECT_NEAR(place.at.y - std::round(origin.y), sonic.screenPacket.posY, 5.0);
        }
    }
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(anims.count(), 0u);
}

} // namespace

namespace {

TEST(PersistAnims, ARoundResetEmptiesTheMap)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "sonic", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
    rig.player(2)->changeState(5201);
    ASSERT_TRUE(rig.runFrames(3)) << rig.failure();
    Engine::MGameSystem& s = *Engine::g_system;
    ASSERT_EQ(s.persistAnims->count(), 1u);
    s.resetRound();
    EXPECT_EQ(s.persistAnims->count(), 0u);
}

} // namespace
