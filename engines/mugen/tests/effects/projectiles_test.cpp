// Projectiles: the controller's parameters and warnings, flight, bounds, removal, hit pause
// and the pool's counts.
#include "effects/effectsrig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/projectile/mprojectiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::MPlayer;
using Engine::MProjectile;
using EffectsTest::EffectsRig;

// Kept without an action so that a case can bring its own projanim. Shot is built from this string
// and must stay below it, since globals of one file are initialised in the order they are written.
const std::string ShotBase = "type = Projectile\nattr = S, NP\nvelocity = 3, 0\n";
const std::string Shot = ShotBase + "projanim = 2\n";

// One controller text with a check of the projectile it launches. A null warning means that the
// log must not mention projectiles at all.
struct ProjectileCase
{
    std::string keys;
    std::function<void(const MProjectile&)> check;
    const char* warning = nullptr;
};

TEST(ProjectileController, ParametersAndTheirWarnings)
{
    // Values out of range do not stop the launch: the controller reports them and goes on with a
    // replacement, such as 1 hit for -1 or a remove time of 1 for -5. The row with the largest
    // integers makes sure that extreme but legal values pass unchanged and without a report.
    const std::vector<ProjectileCase> cases = {
        {"projhits = -1", [](const MProjectile& p) { EXPECT_EQ(p.numHits, 1); }, "negative # of projectile hits"},
        {"projmisstime = -3", [](const MProjectile& p) { EXPECT_EQ(p.missTime, 2); }, "negative projectile miss time"},
        {"projremovetime = -5", [](const MProjectile& p) { EXPECT_EQ(p.removeTime, 1); }, "illegal projremovetime"},
        {"projshadow = 256, 0, 0", [](const MProjectile& p) { EXPECT_EQ(p.shadowOn, 0); }, "illegal shadowcolor"},
        {"projshadow = -1, 0, 0", [](const MProjectile& p) { EXPECT_EQ(p.shadowOn, 0); }},
        {"projshadow = 1, 2, 3", [](const MProjectile& p) {
             EXPECT_EQ(p.shadowOn, 255);
             EXPECT_EQ(p.shadowColor[1], 2);
         }},
        {"projid = -4", [](const MProjectile& p) { EXPECT_EQ(p.id, 0); }, "negative projectile ID"},
        {"projhitanim = 3", [](const MProjectile& p) {
             EXPECT_EQ(p.removeAnim, 3) << "the hit action removes too";
             EXPECT_EQ(p.cancelAnim, 3) << "and cancels";
         }},
        {"projhitanim = 3\nprojremanim = 1", [](const MProjectile& p) { EXPECT_EQ(p.cancelAnim, 1); }},
        {"projhitanim = -7", [](const MProjectile& p) { EXPECT_EQ(p.hitAnim, -1); }, "illegal projhit actionid"},
        {"projanim = -9", [](const MProjectile& p) { EXPECT_EQ(p.animation.actionNo, 0); }, "illegal projanim"},
        {"projhits = 2147483647\nprojmisstime = 2147483647\nprojremovetime = 2147483647\nprojpriority = -2147483647",
         [](const MProjectile& p) {
             EXPECT_EQ(p.numHits, 2147483647);
             EXPECT_EQ(p.removeTime, 2147483647);
         }},
        {"offset = 10, -20", [](const MProjectile& p) {
             // The owner stands at x -70, so an offset of 10 gives -60. The offset is taken from
             // the owner's position, not from the screen.
             EXPECT_DOUBLE_EQ(p.pos[0], -60.0);
             EXPECT_DOUBLE_EQ(p.pos[1], -20.0);
             EXPECT_DOUBLE_EQ(p.vel[0], 3.0);
             EXPECT_EQ(p.facing, 1);
             EXPECT_TRUE(p.hitDef.active);
             EXPECT_EQ(p.hitDef.id, -1);
         }},
    };
    for (const ProjectileCase& c : cases) {
        SCOPED_TRACE(c.keys);
        EffectsRig rig;
        // The keys come after the base and the first of two equal keys counts, so a base with
        // projanim = 2 would hide the case's own projanim.
        const std::string& base = c.keys.find("projanim") != std::string::npos ? ShotBase : Shot;
        Engine::MCharacterData* data = rig.effectCharacter(base + c.keys);
        ASSERT_TRUE(data);
        MPlayer& p = rig.player(1, data, 1);
        // Loading the character may have reported something; only what the running controller
        // reports should be compared.
        rig.clearReports();
        rig.run(p);
        const MProjectile* shot = EffectsRig::firstProjectile(p);
        ASSERT_TRUE(shot) << EffectsRig::log();
        c.check(*shot);
        if (c.warning)
            EXPECT_NE(EffectsRig::log().find(c.warning), std::string::npos) << EffectsRig::log();
        else
            EXPECT_EQ(EffectsRig::log().find("proj"), std::string::npos) << EffectsRig::log();
    }
}

// The player keeps the id of the projectile it launched last; a full pool launches nothing.
TEST(ProjectileController, ThePlayerKeepsTheLastProjectilesId)
{
    EffectsRig rig;
    // The first run sees time 0 and gives id 7 + 0, the second sees time 1 and gives 7 + 1 = 8.
    // Before the first launch the player holds -1.
    Engine::MCharacterData* data = rig.animatedCharacter("[Statedef 3]\n[State p]\n" + Shot
                                                         + "projid = 7 + (time > 0)\ntrigger1 = time < 2\n");
    ASSERT_TRUE(data);
    MPlayer& p = rig.player(1, data, 1);
    EXPECT_EQ(p.lastProjectileId, -1);
    rig.run(p);
    EXPECT_EQ(p.lastProjectileId, 7);
    rig.run(p);
    EXPECT_EQ(p.lastProjectileId, 8);
}

TEST(ProjectileController, AFullPoolMakesNothingSilently)
{
    EffectsRig rig;
    Engine::MCharacterData* data =
        rig.animatedCharacter("[Statedef 3]\n[State p]\n" + Shot + "trigger1 = 1\n");
    ASSERT_TRUE(data);
    MPlayer& p = rig.player(1, data, 1);
    // The trigger holds on each of the eight runs, but the count stops at 5. The launches beyond
    // that are dropped without a report, so a character that fires every frame does not flood the
    // log.
    for (int t = 0; t < 8; ++t)
        rig.run(p);
    EXPECT_EQ(p.projectiles->count(0), 5);
    EXPECT_EQ(EffectsRig::log().find("proj"), std::string::npos) << EffectsRig::log();
}

TEST(ProjectileController, DoScaleTakesTheCharactersScales)
{
    EffectsRig rig;
    Engine::MCharacterData* data = rig.effectCharacter(Shot + "projscale = 2, 1");
    ASSERT_TRUE(data);
    // The scales have to be in place before the launch, as the projectile keeps its own product: 2
    // * 1.5 = 3 across and 1 * 0.5 = 0.5 down.
    data->constants.projDoScale = 1;
    data->constants.xscale = 1.5f;
    data->constants.yscale = 0.5f;
    MPlayer& p = rig.player(1, data, 1);
    rig.run(p);
    const MProjectile* shot = EffectsRig::firstProjectile(p);
    ASSERT_TRUE(shot);
    EXPECT_DOUBLE_EQ(shot->scale[0], 3.0);
    EXPECT_DOUBLE_EQ(shot->scale[1], 0.5);
}

// A projectile of the keys, flown by ticks of its pool.
class Flight : public testing::Test, protected EffectsRig
{
protected:
    // The reference points into the pool of the new owner, so it must not be used after clear() or
    // after the next shoot(). EXPECT stands here in place of ASSERT because a gtest ASSERT returns
    // without a value and cannot be used in a function that returns one.
    MProjectile& shoot(const std::string& keys)
    {
        Engine::MCharacterData* data = effectCharacter(Shot + keys);
        EXPECT_TRUE(data);
        owner = &player(1, data, 1);
        run(*owner);
        MProjectile* shot = firstProjectile(*owner);
        EXPECT_TRUE(shot);
        return *shot;
    }
    // Only the pool is ticked. The owner's states do not run, so nothing new is launched and the
    // owner stays where it is.
    void fly(int ticks)
    {
        for (int t = 0; t < ticks; ++t)
            owner->projectiles->tick();
    }
    MPlayer* owner = nullptr;
};

TEST_F(Flight, RemoveTimesAndBoundsEndTheFlight)
{
    struct RemoveCase
    {
        const char* keys;
        int ticks;
        int state;
    };
    // A remove time of 0 ends the flight on the first tick. The illegal -5 was replaced by 1, so
    // that shot survives one tick and ends on the second. With -1 time never ends it: after 30
    // ticks of 3 units it is at x 20, still well inside the screen.
    const RemoveCase cases[] = {{"projremovetime = 0", 1, MProjectile::Removing},
                                {"projremovetime = -5", 1, MProjectile::Flying},
                                {"projremovetime = -5", 2, MProjectile::Removing},
                                {"projremovetime = -1", 30, MProjectile::Flying}};
    for (const RemoveCase& c : cases) {
        // Cleared first, since clear() frees the player this points to.
        owner = nullptr;
        clear();
        MProjectile& p = shoot(std::string(c.keys) + "\nprojremanim = 1");
        fly(c.ticks);
        EXPECT_EQ(p.state, c.state) << c.keys << " after " << c.ticks;
    }
}

TEST_F(Flight, LeavingTheScreenStartsTheRemoval)
{
    MProjectile& p = shoot("projremanim = 3\nprojedgebound = 10");
    // x starts at -70; the screen's right edge lies at 160, 10 beyond it at 170.
    int ticks = 0;
    // From -70, 80 steps of 3 reach exactly 170, which is still inside the bound; the next one
    // gives 173 and starts the removal. The limit of 200 keeps the loop finite should the bound
    // never act.
    while (p.state == MProjectile::Flying && ticks < 200) {
        fly(1);
        ++ticks;
    }
    EXPECT_EQ(p.state, MProjectile::Removing);
    EXPECT_GT(p.pos[0], 170.0);
    EXPECT_LE(p.pos[0], 173.0);
}

TEST_F(Flight, HitPauseAdvancesTheAnimationOnly)
{
    MProjectile& p = shoot("");
    // One tick first, so that the values compared below come from a shot already in flight.
    fly(1);
    const double x = p.pos[0];
    const int time = p.time;
    const int animationTime = p.animation.time;
    p.hitPauseTime = 3;
    fly(3);
    EXPECT_EQ(p.pos[0], x);
    EXPECT_EQ(p.time, time);
    EXPECT_EQ(p.animation.time, animationTime + 3);
    EXPECT_EQ(p.hitPauseTime, 0);
    // The pause is used up, so the next tick moves the shot by its velocity of 3 again.
    fly(1);
    EXPECT_EQ(p.pos[0], x + 3);
}

TEST_F(Flight, EndingsWithoutActionsOrEndlessOnesGoAtOnce)
{
    MProjectile& p = shoot("projremanim = 1");
    // Entering the state directly skips the flight, so only the ending is tested. Removal waits
    // for the action to finish, and an endless action never would, so the projectile has to go on
    // the next tick. The same holds when there is no action to play.
    p.enter(MProjectile::Removing);
    fly(1);
    EXPECT_EQ(owner->projectiles->count(), 0u) << "an endless removal action";
    MProjectile& q = shoot("projhitanim = -1");
    q.enter(MProjectile::Hit);
    fly(1);
    EXPECT_EQ(owner->projectiles->count(), 0u) << "no hit action";
    MProjectile& r = shoot("projhitanim = 3");
    r.enter(MProjectile::Hit);
    fly(1);
    EXPECT_EQ(r.animation.actionNo, 3);
    // With a real hit action the projectile stays until the action has played out, here four ticks
    // after entering the state.
    fly(3);
    EXPECT_EQ(owner->projectiles->count(), 0u) << "the hit action played out";
}

TEST_F(Flight, PausesHoldProjectilesPastTheirMoveTime)
{
    // During a SuperPause the move time of 2 lets the projectile's time run to 3, after which the
    // remaining ticks hold it. Under the other pause its move time is -1, so all three ticks count
    // and the time goes from 3 to 6.
    MProjectile& p = shoot("supermovetime = 2\npausemovetime = -1");
    Engine::g_system->activePause = 1;
    fly(6);
    EXPECT_EQ(p.time, 3);
    EXPECT_TRUE(p.pauseHeld);
    Engine::g_system->activePause = 0;
    fly(3);
    EXPECT_EQ(p.time, 6) << "move time -1 never holds";
    // The system block is global, so the value for no pause is put back by hand.
    Engine::g_system->activePause = -1;
}

TEST_F(Flight, CountsTakeOnlyFlyingProjectilesAndClearDetaches)
{
    shoot("projid = 4");
    run(*owner);
    MProjectile* second = nullptr;
    // Free slots give null and the used one may stand anywhere, so the whole capacity is searched.
    for (unsigned i = 0; i < owner->projectiles->capacity(); ++i)
        if (MProjectile* p = owner->projectiles->itemAt(int(i)))
            second = p;
    ASSERT_TRUE(second);
    // An id of 0 counts the flying projectiles of any id, another number only those with that id.
    // The form without an argument counts everything in the pool, including shots that are being
    // removed.
    EXPECT_EQ(owner->projectiles->count(0), 1) << "statedef 3 shoots once";
    EXPECT_EQ(owner->projectiles->count(4), 1);
    EXPECT_EQ(owner->projectiles->count(5), 0);
    second->enter(MProjectile::Removing);
    EXPECT_EQ(owner->projectiles->count(0), 0);
    owner->resetEffects();
    EXPECT_EQ(owner->projectiles->count(), 0u);
}

TEST_F(Flight, PlacementRoundsOnTheStageView)
{
    // With these values the placement can be followed by hand: x is -70 - 10 + 160 = 80 and y is
    // -40 + 200 = 160, both at zoom 1.
    Engine::MStageView& view = Engine::g_system->stageView;
    view.cameraX = 10;
    view.centerX = 160;
    view.groundY = 200;
    view.zoom = 1;
    view.botZ = -1;
    MProjectile& p = shoot("offset = 0, -40");
    owner->projectiles->update(true);
    EXPECT_FLOAT_EQ(p.packet.posX, 80.0f);
    EXPECT_FLOAT_EQ(p.packet.posY, 160.0f);
    EXPECT_EQ(p.packet.flags, 0x409u);
    EXPECT_FLOAT_EQ(p.renderScale, 1.0f) << "depth scale 1 when botz - topz + 1 is 0";
}

TEST_F(Flight, GuardDistanceReachesTargetsAheadOnly)
{
    MProjectile& p = shoot("guard.dist = 50");
    const double x = p.pos[0];
    struct Reach {
        double dx, k;
        bool within;
    };
    // The distance is measured ahead of the shot and its end is left out: 49 is within 50, 50 is
    // not, and -1 lies behind. The second number widens the distance, so 90 is within 50 * 2 =
    // 100.
    for (const Reach c : {Reach{0, 1, true}, Reach{49, 1, true}, Reach{50, 1, false}, Reach{-1, 1, false},
                          Reach{90, 2, true}}) {
        SCOPED_TRACE(c.dx);
        EXPECT_EQ(owner->projectiles->withinGuardDistance(x + c.dx, c.k), c.within);
    }
    // Facing the other way turns the direction round: x - 10 is now ahead and x + 10 behind, for
    // the pool's query as well as for the owner's check of a target.
    p.facing = -1;
    EXPECT_TRUE(owner->projectiles->withinGuardDistance(x - 10, 1)) << "ahead of a projectile facing left";

    // A player that does not attack still threatens through its projectile.
    MPlayer& target = player(2, effectCharacter("type = Null"), 2);
    target.pos.x = x - 10;
    EXPECT_NE(owner->moveType, 1) << "not attacking";
    EXPECT_TRUE(owner->attackOnGuardDist(target));
    target.pos.x = x + 10;
    EXPECT_FALSE(owner->attackOnGuardDist(target));
}

} // namespace
