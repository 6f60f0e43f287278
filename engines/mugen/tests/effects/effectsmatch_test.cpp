// Effects in a match as the emulator runs it: the fight frame flies raptor's dino into a
// standing sonic, commits the hit, sonic takes it and the dino plays its hit action.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "match/matchrig.h"

#include <gtest/gtest.h>

namespace {

using Engine::g_system;
using Engine::MPlayer;
using Engine::MProjectile;

// Raptor's dino (projID 1000 of state 1000). Player 1's raptor also leaves a still
// projectile from his intro, which stays into the fight when a screenpack plays the intro.
MProjectile* dinoOf(const MPlayer& player)
{
    for (unsigned i = 0; player.projectiles && i < player.projectiles->capacity(); ++i)
        if (MProjectile* p = player.projectiles->itemAt(int(i)); p && p->id == 1000)
            return p;
    return nullptr;
}

// A match of the two on pacman.def, run into its fight.
bool startFight(MatchRig& rig, const char* first, const char* second)
{
    if (!rig.started() || !rig.startMatch(first, second, "stages/pacman.def") || !rig.player(1) || !rig.player(2))
        return false;
    for (int i = 0; i < 600 && g_system->roundState != Engine::MGameSystem::RoundFight; ++i) {
        if (!rig.runFrames(1))
            return false;
    }
    return g_system->roundState == Engine::MGameSystem::RoundFight;
}

// Runs the launched dino into sonic: it flies, hits, is committed and plays its hit action.
void flyDinoIntoSonic(MatchRig& rig, MPlayer& raptor, MPlayer& sonic)
{
    const int life = sonic.life;
    MProjectile* dino = nullptr;
    double launchedAt = 0;
    for (int i = 0; i < 200 && !(dino && dino->state != MProjectile::Flying); ++i) {
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
        if (!dino && (dino = dinoOf(raptor)))
            launchedAt = dino->pos[0];
    }
    ASSERT_TRUE(dino) << "state 1000 launches at its second element";
    EXPECT_EQ(dino->state, MProjectile::Hit);
    EXPECT_GT(dino->pos[0], launchedAt);
    EXPECT_EQ(raptor.projectileContact.kind, 2);
    EXPECT_EQ(sonic.moveType, 2) << "sonic is hit";
    // The damage counts on sonic's next tick and costs him a ring (var 12, given in round
    // state 0); while he holds rings his state -2 sets his life back to full the tick after.
    const int rings = sonic.var[12];
    EXPECT_GT(rings, 0);
    ASSERT_TRUE(rig.runFrames(1));
    EXPECT_LT(sonic.life, life);
    EXPECT_EQ(sonic.var[12], rings - 1);
    ASSERT_TRUE(rig.runFrames(1));
    EXPECT_EQ(sonic.life, life);
    EXPECT_EQ(dino->animation.actionNo, 1003);
}

TEST(EffectsMatch, TheFightFrameFliesRaptorsDinoIntoSonic)
{
    MatchRig rig;
    ASSERT_TRUE(startFight(rig, "raptor", "sonic")) << rig.failure();
    rig.player(1)->changeState(1000);
    flyDinoIntoSonic(rig, *rig.player(1), *rig.player(2));
}

// The same from the keys: down, down-forward, forward and a ("s", "s"+"d", "d", "f").
TEST(EffectsMatch, RaptorsDinoFromTheKeysHitsSonic)
{
    MatchRig rig;
    ASSERT_TRUE(startFight(rig, "raptor", "sonic")) << rig.failure();
    MPlayer& raptor = *rig.player(1);
    // The round hands him control in state 0 at its ctrl.time; "dino" asks for no projectile
    // of his own, and the intro's still one goes after its 90 ticks.
    for (int i = 0; i < 300 && (raptor.projectiles->count(0) > 0 || raptor.stateNo != 0 || !raptor.ctrl); ++i)
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    ASSERT_EQ(raptor.projectiles->count(0), 0);
    ASSERT_EQ(raptor.stateNo, 0);
    ASSERT_TRUE(raptor.ctrl);
    struct Step {
        bool down, forward, a;
    };
    for (const Step step : {Step{true, false, false}, Step{true, true, false}, Step{false, true, false}, Step{false, true, true}}) {
        MatchRig::key('s', step.down);
        MatchRig::key('d', step.forward);
        MatchRig::key('f', step.a);
        ASSERT_TRUE(rig.runFrames(2)) << rig.failure();
    }
    for (const char name : {'s', 'd', 'f'})
        MatchRig::key(name, false);
    EXPECT_EQ(raptor.stateNo, 1000) << "the command starts the dino's state";
    flyDinoIntoSonic(rig, raptor, *rig.player(2));
}

TEST(EffectsMatch, TwoRaptorsDinosCancelEachOther)
{
    MatchRig rig;
    ASSERT_TRUE(startFight(rig, "raptor", "raptor")) << rig.failure();
    MPlayer* a = rig.player(1);
    MPlayer* b = rig.player(2);
    a->changeState(1000);
    b->changeState(1000);
    MProjectile* pa = nullptr;
    for (int i = 0; i < 200 && !(pa && pa->state != MProjectile::Flying); ++i) {
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
        pa = dinoOf(*a);
    }
    MProjectile* pb = dinoOf(*b);
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->state, MProjectile::Cancelled);
    EXPECT_EQ(pb->state, MProjectile::Cancelled);
    EXPECT_EQ(a->projectileContact.kind, 3);
    EXPECT_EQ(b->projectileContact.kind, 3);
}

// Raptor's super (state 3200) starts a darkening SuperPause: while it runs the stage and
// sonic are drawn at half colour, raptor in his own; afterwards every group is whole again.
TEST(EffectsMatch, RaptorsSuperPauseDarkensTheStageAndSonic)
{
    MatchRig rig;
    ASSERT_TRUE(startFight(rig, "raptor", "sonic")) << rig.failure();
    MPlayer& raptor = *rig.player(1);
    MPlayer& sonic = *rig.player(2);
    raptor.changeState(3200);
    for (int i = 0; i < 10 && g_system->pauseRecords[1].time < 2; ++i)
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    ASSERT_GE(g_system->pauseRecords[1].time.value(), 2) << "the super pauses at its first element";
    ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    EXPECT_EQ(g_system->bgGroupPalFX.mulR.value(), 128);
    EXPECT_EQ(g_system->fightGroupPalFX.mulG.value(), 128);
    EXPECT_EQ(sonic.ownPalFX.mulB.value(), 128);
    EXPECT_EQ(raptor.ownPalFX.mulR.value(), 256);
    for (int i = 0; i < 100 && g_system->pauseRecords[1].time != 0; ++i)
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    EXPECT_EQ(g_system->bgGroupPalFX.mulR.value(), 256);
    EXPECT_EQ(sonic.ownPalFX.mulB.value(), 256);
}

} // namespace
