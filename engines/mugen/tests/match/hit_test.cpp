// Hits landing on a running match's players: guards, overrides, reversals, knock-outs by
// attacks and projectiles, hits from behind and the push back from a corner.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mhitdef.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mtarget.h"
#include "engine/gameplay/projectile/mprojectile.h"
#include "engine/gameplay/projectile/mprojectiles.h"

#include "match/matchrig.h"
#include "support/ringtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::MHitDef;
using Engine::MPlayer;

constexpr int Stand = 1;
constexpr int Lying = 4;

// Ryuu hitting raptor in the middle of pacman, both in the fight with control.
class HitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.started()) << rig.failure();
        ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
        ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
        MHitDef& h = attacker().hitDef;
        h.active = true;
        h.damage = 50;
        h.guardDamage = 10;
        h.guardFlag = MHitDef::High | MHitDef::Low | MHitDef::Down;
        h.hitFlag = MHitDef::High | MHitDef::Low | MHitDef::Air;
        h.groundType = MHitDef::TypeHigh;
        h.airType = MHitDef::TypeHigh;
        h.p2Facing = 0;
        MPlayer& t = target();
        t.pos.x = 0;
        t.stateType = Stand;
        t.guarding = false;
        t.fall = false;
        t.unhittableTime = 0;
        t.facing = -int(attacker().facing);
    }
    MPlayer& attacker() const { return *rig.player(1); }
    MPlayer& target() const { return *rig.player(2); }

    MatchRig rig;
};

TEST_F(HitTest, GuardsOnlyWhatTheGuardAllows)
{
    struct Case
    {
        bool guarding;
        int stateType;
        int guardFlag;
        bool guarded;
    };
    const Case cases[] = {
        {true, Stand, MHitDef::High, true},
        {true, Stand, MHitDef::Low, false},
        {false, Stand, MHitDef::High, false},
        {true, Stand, MHitDef::High | MHitDef::GetHitOnly, false},
        {true, Lying, MHitDef::High | MHitDef::Low, false},
    };
    for (const Case& c : cases) {
        MPlayer& t = target();
        t.guarding = c.guarding;
        t.stateType = c.stateType;
        // Both kinds of landing set it: 1 guarded, 0 hit.
        t.hitGuarded = -1;
        attacker().hitDef.guardFlag = c.guardFlag;
        attacker().regularHit(t);
        EXPECT_EQ(t.hitGuarded, c.guarded ? 1 : 0) << c.stateType << " " << c.guardFlag;
        t.setLife(t.lifeMax);
    }
}

// D lets a lying target guard, and no guard state exists for it: the run ends.
TEST_F(HitTest, ALyingGuardIsACriticalError)
{
    MPlayer& t = target();
    t.guarding = true;
    t.stateType = Lying;
    attacker().hitDef.guardFlag = MHitDef::Down;
    std::string thrown;
    try {
        attacker().regularHit(t);
    } catch (const char* text) {
        thrown = text;
    }
    EXPECT_EQ(thrown, "Exit with an error.\n");
    EXPECT_NE(EngineTest::ringText(Engine::g_system->errorRing).find("Guard state error: wrong move type"),
              std::string::npos);
}

// An active override catches the hit whether it is guarded or not, and sends the target to
// its state as a hit.
TEST_F(HitTest, AnOverrideCatchesGuardedHitsToo)
{
    attacker().hitDef.attr = 0x1 | 0x8;
    for (const bool guarding : {true, false}) {
        MPlayer& t = target();
        t.setLife(t.lifeMax);
        t.stateType = Stand;
        t.guarding = guarding;
        t.unhittableTime = 0;
        Engine::MHitOverride& o = t.hitOverride[0];
        o.active = true;
        o.attr = 0x7 | 0x8;
        o.stateNo = 200;
        o.time = -1;
        t.hitGuarded = -1;
        attacker().regularHit(t);
        EXPECT_EQ(int(t.stateNo), 200) << guarding;
        EXPECT_NE(int(t.hitGuarded), 1) << guarding;
        t.changeState(0);
    }
}

// Ryuu's ReversalDef catching raptor's attack: ryuu turns as its facing parameters say, an
// extended version's reverser falling back to p1facing; p2stateno takes raptor's control,
// its targets, and makes it reel with p2getp1state.
TEST_F(HitTest, AReversalTurnsTheReverserAndSendsTheAttacker)
{
    MPlayer& ryuu = attacker();
    MPlayer& raptor = target();
    Engine::MCharacterData& data = *ryuu.charData;
    const unsigned version = data.version;
    struct Case
    {
        bool extended;
        int p1GetP2Facing;
        int p1Facing;
        bool turns;
    };
    // The two face each other: p1getp2facing 1 turns an extended reverser.
    const Case cases[] = {{false, 0, 1, true}, {false, 0, 0, false}, {false, 1, 0, false}, {true, 1, 0, true},
                          {true, 0, 1, true},  {true, 0, 0, false},  {true, -1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extended << " " << c.p1GetP2Facing << " " << c.p1Facing);
        data.version = c.extended ? 0xE0000000u : version;
        MHitDef& r = ryuu.hitDef;
        r.reversalAttr = 0x7 | 0xFF8;
        r.hitOnce = false;
        r.p1GetP2Facing = c.p1GetP2Facing;
        r.p1Facing = c.p1Facing;
        r.p2StateNo = -1;
        ryuu.nextFacing = 0;
        raptor.hitDef.active = true;
        ryuu.reversalHit(raptor);
        EXPECT_EQ(int(ryuu.nextFacing), c.turns ? -int(ryuu.facing) : 0);
    }
    data.version = version;

    MHitDef& r = ryuu.hitDef;
    r.p2StateNo = 5000;
    r.p2GetP1State = true;
    r.p2StateData = Engine::MPlayerStateData();
    raptor.ctrl = true;
    raptor.hitDef.active = true;
    Engine::MTarget held;
    held.player = &ryuu;
    raptor.targets->emplace(0, ryuu.slot, std::move(held));
    ryuu.reversalHit(raptor);
    EXPECT_EQ(int(raptor.stateNo), 5000);
    EXPECT_FALSE(bool(raptor.ctrl));
    EXPECT_EQ(int(raptor.moveType), 2);
    EXPECT_EQ(raptor.targets->count(), 0u);
    EXPECT_FALSE(bool(raptor.hitDef.active));
}

// A target that no longer reels lets the combo go, unless the player's ReversalDef is active.
TEST_F(HitTest, AnActiveReversalDefHoldsTheCombo)
{
    for (const bool reversal : {false, true}) {
        SCOPED_TRACE(reversal);
        MPlayer& ryuu = attacker();
        ryuu.hitDef.active = true;
        ryuu.hitDef.reversalAttr = reversal ? 0x7 | 0xFF8 : 0;
        Engine::MTarget entry;
        entry.player = &target();
        ryuu.targets->emplace(0, target().slot, std::move(entry));
        target().moveType = 0;
        Engine::g_system->roundInfo->combos[0].held = false;
        ryuu.updateTargets();
        EXPECT_EQ(Engine::g_system->roundInfo->combos[0].held, reversal);
        EXPECT_EQ(ryuu.targets->count(), reversal ? 1u : 0u);
        ryuu.clearTarget(nullptr);
    }
}

// Raptor's fireball (state 1000, a special projectile) taking the last life of ryuu, raptor on
// either side, as a hit and through a guard: the icon is raptor's side's, special or guard kill.
TEST(ProjectileKnockOut, TheIconGoesToTheShootersSide)
{
    for (const int side : {1, 2}) {
        for (const bool guarded : {false, true}) {
            SCOPED_TRACE(testing::Message() << "raptor on side " << side << (guarded ? ", guarded" : ""));
            MatchRig rig;
            ASSERT_TRUE(rig.started()) << rig.failure();
            ASSERT_TRUE(rig.startMatch(side == 1 ? "raptor" : "ryuu", side == 1 ? "ryuu" : "raptor", "stages/pacman.def"))
                << rig.failure();
            ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
            MPlayer& raptor = *rig.player(side);
            MPlayer& ryuu = *rig.player(3 - side);
            raptor.changeState(1000);
            Engine::MProjectile* ball = nullptr;
            for (int f = 0; f < 60 && !ball; ++f) {
                ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
                for (unsigned i = 0; !ball && i < raptor.projectiles->capacity(); ++i)
                    ball = raptor.projectiles->itemAt(int(i));
            }
            ASSERT_TRUE(ball);
            // Onto ryuu (its box lies 21 to 49 behind its axis), free to hit; a guard that its
            // guard damage breaks.
            ball->pos[0] = ryuu.pos.x + 35 * ball->facing;
            ball->missTimeLeft = 0;
            ball->hitPauseTime = 0;
            ball->hitDef.guardDamage = 10;
            ryuu.setLife(5);
            ryuu.hitDamage = 0;
            ryuu.unhittableTime = 0;
            ryuu.stateType = Stand;
            ryuu.guarding = guarded;
            raptor.projectileHit(&ryuu);
            const Engine::MRoundInfo& r = *Engine::g_system->roundInfo;
            EXPECT_EQ(r.winIcons[side - 1][0], guarded ? 3 : 1);
            EXPECT_EQ(r.winIcons[2 - side][0], -1);
        }
    }
}

// Two players pushed apart past the screen's edge are kept inside the screen at once.
TEST_F(HitTest, PushingKeepsBothInsideTheScreen)
{
    const Engine::MStageView view = Engine::g_system->currentStageView();
    const double right = view.viewRight - view.screenRight;
    MPlayer& ryuu = attacker();
    MPlayer& raptor = target();
    ryuu.pos.x = right + 20;
    raptor.pos.x = right + 25;
    ryuu.collisionChecking(raptor);
    EXPECT_LE(ryuu.pos.x, right);
    EXPECT_LE(raptor.pos.x, right);
}

TEST_F(HitTest, KillsThroughAGuardWithItsIcon)
{
    MPlayer& t = target();
    t.guarding = true;
    t.setLife(8);
    attacker().hitDef.guardKill = true;
    attacker().regularHit(t);
    EXPECT_EQ(t.hitGuarded, 0);
    EXPECT_EQ(int(t.hitDamage), 8);
    EXPECT_EQ(Engine::g_system->roundInfo->winIcons[0][0], 3);
}

TEST_F(HitTest, KnocksOutWithTheWholeLife)
{
    MPlayer& t = target();
    t.setLife(30);
    t.hitDamage = 0;
    attacker().regularHit(t);
    EXPECT_EQ(int(t.hitDamage), 30);
    EXPECT_TRUE(bool(t.fall));
    // A hit that leaves life adds its damage.
    t.setLife(t.lifeMax);
    t.hitDamage = 0;
    t.unhittableTime = 0;
    attacker().regularHit(t);
    EXPECT_EQ(int(t.hitDamage), 50);
}

TEST_F(HitTest, SwapsHighAndLowFromBehind)
{
    struct Case
    {
        bool behind;
        int type;
        int taken;
    };
    const Case cases[] = {{false, MHitDef::TypeHigh, MHitDef::TypeHigh}, {true, MHitDef::TypeHigh, MHitDef::TypeLow},
                          {true, MHitDef::TypeLow, MHitDef::TypeHigh},    {true, MHitDef::TypeTrip, MHitDef::TypeTrip}};
    for (const Case& c : cases) {
        MPlayer& t = target();
        t.facing = c.behind ? int(attacker().facing) : -int(attacker().facing);
        t.nextFacing = 0;
        t.setLife(t.lifeMax);
        t.fall = false;
        t.stateType = Stand;
        attacker().hitDef.groundType = c.type;
        attacker().regularHit(t);
        EXPECT_EQ(t.hitGroundType, c.taken) << c.behind << " " << c.type;
    }
}

TEST_F(HitTest, PushesTheAttackerBackFromACorner)
{
    MHitDef& h = attacker().hitDef;
    h.groundCornerPush = 6;
    struct Case
    {
        double x;
        bool pushed;
    };
    // The screen edges as the player's last constraint left them.
    const Case cases[] = {{-148, true}, {-145.1, true}, {-145, false}, {0, false}, {145, false}, {146, true}};
    for (const Case& c : cases) {
        MPlayer& t = target();
        t.edgeLeft = -150;
        t.edgeRight = 150;
        t.pos.x = c.x;
        t.setLife(t.lifeMax);
        t.stateType = Stand;
        t.fall = false;
        attacker().cornerPush = Engine::MCornerPush();
        attacker().regularHit(t);
        EXPECT_EQ(attacker().cornerPush.time, c.pushed ? -1 : 0) << c.x;
        if (c.pushed) {
            EXPECT_FLOAT_EQ(attacker().cornerPush.decayX, 0.7f);
            EXPECT_NE(attacker().cornerPush.vel.x, 0.0);
        }
    }
}

} // namespace
