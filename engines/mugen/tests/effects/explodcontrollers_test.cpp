// The Explod and ModifyExplod controllers: each parameter's rule and warning, placement by
// version and facing, random offsets, removal times, bindings, shadows and palettes.
#include "effects/effectsrig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::MExplod;
using Engine::MPlayer;
using EffectsTest::EffectsRig;

constexpr unsigned V10 = 0x01000000u;
constexpr unsigned V11 = 0x01010000u;
constexpr unsigned Extended = 0xE0000100u;

// One Explod controller with the state it must leave behind. The fields are filled by position in
// the tables below, so their order matters, and a row may stop early and take the defaults for the
// rest.
struct Case
{
    std::string controller;
    std::function<void(const MPlayer&, const MExplod&)> check;
    // Null is a demand too: the log must then hold no message about explods.
    const char* warning = nullptr;
    unsigned version = V10;
    // Player 1 faces right unless this faces it left.
    bool facingLeft = false;
};

// Builds a fresh rig for the case, lets the controller fire in the first tick and hands the explod
// it made to the check. An explod must exist even where a warning is expected, because bad
// parameters are replaced and do not cancel the explod.
void runCase(const Case& c)
{
    EffectsRig rig;
    Engine::MCharacterData* data = rig.effectCharacter("type = Explod\n" + c.controller, c.version);
    ASSERT_TRUE(data);
    MPlayer& p = rig.player(1, data, 1);
    // The side has to be set before the first run, since the controller fires at time 0 and places
    // and flips the explod by it.
    if (c.facingLeft)
        p.facing = -1;
    // Reports from building the character must not count, as the log is searched below for the
    // controller's messages.
    rig.clearReports();
    rig.run(p);
    const MExplod* e = EffectsRig::firstExplod();
    ASSERT_TRUE(e) << EffectsRig::log();
    c.check(p, *e);
    // The search for "xplod" finds both "Explod" and "explod", whichever way a message spells it.
    if (c.warning)
        EXPECT_NE(EffectsRig::log().find(c.warning), std::string::npos) << EffectsRig::log();
    else
        EXPECT_EQ(EffectsRig::log().find("xplod"), std::string::npos) << EffectsRig::log();
}

// The trace names the controller text and version, as a failed check inside a lambda would not
// tell which row it belongs to.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller + " version " + std::to_string(c.version));
        runCase(c);
    }
}

// Bit 1 of flip is the horizontal flip and bit 2 the vertical one, which the vfacing rows test
// directly.
bool flipsX(const MExplod& e)
{
    return (e.flip & 1) != 0;
}

// Bad values fall back to usable ones: anim -5 plays action 0, id -3 becomes 0, bindtime -7
// becomes -1 and removetime -9 becomes the 7 ticks of action 0. Layer 5 is lowered to 2 without an
// explod message.
TEST(ExplodController, ParametersAndTheirWarnings)
{
    runCases({
        {"anim = -5", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.animation->actionNo, 0); },
         "illegal explod animno"},
        {"anim = 0\nid = -3", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.id, 0); }, "negative explod ID"},
        {"anim = 0\nid = 7", [](const MPlayer& p, const MExplod& e) {
             EXPECT_EQ(e.id, 7);
             EXPECT_EQ(e.player, p.id);
         }},
        {"anim = 0\ntrans = addalpha\nalpha = 300, -4", [](const MPlayer&, const MExplod& e) {
             // Each part is held in the range 0 to 256, so 300 becomes 256 and -4 becomes 0.
             EXPECT_EQ(e.transSource, 256);
             EXPECT_EQ(e.transDest, 0);
         }},
        {"anim = 0\nshadow = 300, 0, 0", [](const MPlayer&, const MExplod& e) { EXPECT_FALSE(e.shadowOn); },
         "Illegal shadow color"},
        {"anim = 0\nshadow = 10, 20, 30", [](const MPlayer&, const MExplod& e) {
             EXPECT_TRUE(e.shadowOn) << "a valid colour casts the shadow";
             EXPECT_EQ(e.shadowColor[2], 30);
         }},
        {"anim = 0\nshadow = -1, 20, 30", [](const MPlayer&, const MExplod& e) { EXPECT_FALSE(e.shadowOn); }},
        {"anim = 0\nownpal = 1\nremappal = 9, 9", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.ownRemapTable.m_entryCount, 0); },
         "Explod invalid remappal 9,9", V10},
        {"anim = 0\nsupermove = 1", [](const MPlayer&, const MExplod& e) {
             // A supermove of 1 lets the explod move through a super pause for its whole life,
             // here the 7 ticks that action 0 lasts.
             EXPECT_EQ(e.superMoveTime, e.removeTime);
             EXPECT_EQ(e.removeTime, 7);
         }},
        {"anim = 0\nlayer = 5", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.layer, 2); }},
        {"anim = 0\nontop = 1", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.layer, 2); }},
        {"anim = 0\nbindtime = -7", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.bind.time, -1); },
         "Illegal bindtime for explod"},
        {"anim = 0\nremovetime = -9", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.removeTime, 7); },
         "Illegal removetime for explod"},
        {"anim = 1", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.removeTime, -1) << "endless action"; }},
        {"anim = 0\nfacing = 3", [](const MPlayer&, const MExplod& e) { EXPECT_FALSE(flipsX(e)); },
         "explod facing param must be 1 or -1"},
        {"anim = 0\nvfacing = 0", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.flip & 2, 0); },
         "explod vfacing param must be 1 or -1"},
        {"anim = 0\nvfacing = -1", [](const MPlayer&, const MExplod& e) { EXPECT_EQ(e.flip & 2, 2); }},
    });
}

// In V10 the explod's facing is multiplied by the player's: -1 on a player facing left gives 1, so
// nothing flips, while 1 on that player flips. Under Extended, 2 and -2 set the side outright, so
// both player facings give the same result. V10 rejects 2 with a warning and leaves the explod
// unflipped.
TEST(ExplodController, FacingFlipsByThePlayersSideAndVersion)
{
    const auto flips = [](bool expected) {
        return [expected](const MPlayer&, const MExplod& e) { EXPECT_EQ(flipsX(e), expected); };
    };
    runCases({
        {"anim = 0\nfacing = -1", flips(true), nullptr, V10, false},
        {"anim = 0\nfacing = -1", flips(false), nullptr, V10, true},
        {"anim = 0\nfacing = 1", flips(true), nullptr, V10, true},
        {"anim = 0\nfacing = 2", flips(false), nullptr, Extended, false},
        {"anim = 0\nfacing = 2", flips(false), nullptr, Extended, true},
        {"anim = 0\nfacing = -2", flips(true), nullptr, Extended, false},
        {"anim = 0\nfacing = -2", flips(true), nullptr, Extended, true},
        {"anim = 0\nfacing = 2", flips(false), "explod facing param must be 1 or -1", V10, false},
    });
}

// A range of 10 gives offsets from -5 to 5: a draw of 27 leaves 5 after % 11, and 5 - 5 is 0. The
// draws are counted because an extra or missing one would shift later random numbers of the match.
TEST(ExplodController, RandomOffsetsDrawThreeNumbers)
{
    EffectsRig rig;
    Engine::MCharacterData* data = rig.effectCharacter("type = Explod\nanim = 0\nrandom = 10, 0\npos = 0, 0");
    ASSERT_TRUE(data);
    for (int seed : {1, 77, 12345, 99999}) {
        MPlayer& p = rig.player(1, data, 1);
        p.pos.x = 0;
        // Without this the explod of the previous seed would still hold the first slot and be the
        // one checked.
        Engine::g_system->explods->clear();
        Engine::g_system->rng.seed(std::uint64_t(seed));
        // The generator is copied after seeding and before the run, so both copies start from the
        // same state and can be compared after it.
        Engine::MGameRandom expected = Engine::g_system->rng;
        const std::int32_t first = expected.next();
        // Two more draws are spent although only the first moves x. The y range is 0 and its
        // offset stays 0, yet it still costs a number.
        expected.next();
        expected.next();
        rig.run(p);
        const MExplod* e = EffectsRig::firstExplod();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->startPos[0], float(first % 11 - 5)) << seed;
        EXPECT_GE(e->startPos[0], -5.0f);
        EXPECT_LE(e->startPos[0], 5.0f);
        EXPECT_EQ(e->startPos[1], 0.0f);
        EXPECT_EQ(Engine::g_system->rng.x, expected.x) << "three draws";
    }
}

// Three binds are compared: to the screen without end, to a player for 5 ticks, and to the time
// alone. In the last row the empty check is enough, since runCase itself demands both the explod
// and the warning about the unknown id.
TEST(ExplodController, VersionsBindScreenExplodsDifferently)
{
    runCases({
        {"anim = 0\npostype = left\nspace = screen", [](const MPlayer&, const MExplod& e) {
             EXPECT_EQ(e.space, MExplod::Screen);
             EXPECT_EQ(e.bind.time, -1) << "a 1.1 screen explod stays bound";
         }, nullptr, V11},
        {"anim = 0\npostype = p1\nbindtime = 5", [](const MPlayer& p, const MExplod& e) {
             EXPECT_TRUE(e.bind.bound);
             EXPECT_EQ(e.bind.playerId, p.id);
             EXPECT_EQ(e.bind.time, 5);
         }},
        {"anim = 0\npostype = left\nbindtime = 5", [](const MPlayer&, const MExplod& e) {
             // Postype left has no player to follow, so slot 0 marks a bind that only counts down.
             EXPECT_TRUE(e.bind.bound);
             EXPECT_EQ(e.bind.playerSlot, 0) << "bound to the time alone";
         }},
        {"anim = 0\nbindid = 9999", [](const MPlayer&, const MExplod&) {}, "bindid 9999 not found for explod", V11},
    });
}

// The ModifyExplod of statedef 4 on the explod statedef 3 made, run `after` ticks later.
struct ModifyCase
{
    std::string explod;
    std::string modify;
    // Counted in ticks of statedef 3, where the explod is made at time 0.
    int after;
    std::function<void(const MExplod&)> check;
};

// Writes both controllers into one character: statedef 3 makes the explod and moves to statedef 4
// at the given time, and ModifyExplod runs there. Its trigger holds in each tick, so the
// modification must give the same result when repeated.
void runModify(const ModifyCase& c)
{
    EffectsRig rig;
    const std::string states = "[Statedef 3]\n[State e]\ntype = Explod\n" + c.explod +
                               "\ntrigger1 = time = 0\n[State m]\ntype = ChangeState\nvalue = 4\ntrigger1 = time = " +
                               std::to_string(c.after) + "\n[Statedef 4]\n[State x]\ntype = ModifyExplod\n" + c.modify +
                               "\ntrigger1 = 1\n";
    Engine::MCharacterData* data = rig.animatedCharacter(states);
    ASSERT_TRUE(data);
    MPlayer& p = rig.player(1, data, 1);
    // With after = 2 this runs ticks 0 to 3, one past the state change, so statedef 4 has had its
    // turn before the check.
    for (int t = 0; t <= c.after + 1; ++t) {
        rig.run(p);
        // The rig's run advances only the player, so the explods are aged by hand here, after the
        // player as in each round of this loop.
        for (unsigned i = 0; i < Engine::g_system->explods->capacity(); ++i)
            Engine::g_system->explods->update(int(i));
    }
    const MExplod* e = EffectsRig::firstExplod();
    ASSERT_TRUE(e) << EffectsRig::log();
    c.check(*e);
}

TEST(ExplodController, ModifyExplodChangesOnlyWhatItGives)
{
    for (const ModifyCase& c : std::vector<ModifyCase>{
             {"anim = 0\nremovetime = -1\npos = 5, 6", "id = 0\nscale = 2, 3", 2, [](const MExplod& e) {
                  // Scale is the only value given, so x must remain at 5 - 70 = -65, where the
                  // explod was created.
                  EXPECT_DOUBLE_EQ(e.scale[0], 2.0);
                  EXPECT_DOUBLE_EQ(e.pos[0], 5.0 - 70.0) << "no postype keeps the place";
              }},
             // An old explod asked to last for its action ends with the action, not before.
             {"anim = 0\nremovetime = -1", "id = 0\nremovetime = -2", 2, [](const MExplod& e) {
                  // Time left plus animation time already played must make up the whole action.
                  // With both the explod and its animation 3 ticks old, removeTime has to be 7: 7
                  // - 3 + 3.
                  EXPECT_EQ(e.removeTime - e.time + e.animation->time, 7);
              }},
             {"anim = 1\nremovetime = 30", "id = 0\nremovetime = -2", 2,
              [](const MExplod& e) { EXPECT_EQ(e.removeTime, -1) << "an endless action stays"; }},
         }) {
        SCOPED_TRACE(c.modify);
        runModify(c);
    }
}

} // namespace
