// Controllers carried out by the state machine: the values they leave and the warnings they
// write for out-of-range parameters, one controller per case.
#include "support/machinerig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/states/hitattributes.h"
#include "engine/support/merrorclipboard.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::MPlayer;
using MachineTest::MachineRig;

// The tables below fill this aggregate by position, so the order of the members matters: a new one
// belongs at the end with a default, or the existing rows change meaning or stop compiling.
struct Case
{
    // The controller's keys after its type line.
    std::string controller;
    // Called after the tick and before the log is searched, while the rig of the run still exists.
    std::function<void(MPlayer&)> check;
    // A warning the run writes, or null for none expected.
    const char* warning = nullptr;
    // Called once state 3 has been entered, so it can overwrite what the state change set, such as
    // stateTime. The default is an empty lambda rather than an empty std::function, because
    // runCase calls it without a test and an empty function would throw.
    std::function<void(MPlayer&)> prepare = [](MPlayer&) {};
    // Handed to the rig when the character is built. A row gives it where the result depends on
    // it, as with the two pausetime = 3, 3 rows, which expect a pause of 2 or 3.
    unsigned version = 0x01000000u;
};

// The controller in statedef 3 of a standing character, run once; then state 0.
void runCase(const Case& c)
{
    // Each run has its own rig, so variables, pauses and targets left by one case do not reach the
    // next.
    MachineRig rig;
    // The controller text is spliced in before a newline and a closing trigger line, so it needs
    // no newline of its own at the end. It may also hold a second [State] block: it then writes
    // the trigger of the first block itself, and the trigger added here goes to the last one.
    // Statedef 0 gives the ChangeState and TagIn rows somewhere to go.
    const std::string states = "[Statedef 3]\ntype = S\nphysics = N\n[State t]\n" + c.controller
                               + "\ntrigger1 = 1\n[Statedef 0]\ntype = S\nphysics = N\n[State n]\ntype = Null\n"
                                 "trigger1 = 1\n";
    Engine::MCharacterData* data = rig.character(states, "kfm", c.version);
    // A failure here leaves runCase alone; runCases goes on with the next row.
    ASSERT_TRUE(data) << c.controller;
    MPlayer& p = rig.place(1, data, 1);
    p.changeState(3);
    c.prepare(p);
    // Clearing comes after loading, placing and prepare, so that a warning found below belongs to
    // the tick and not to the set-up.
    rig.clearReports();
    MachineRig::tick(p);
    c.check(p);
    // The search is for a substring, so a row need quote no more than the telling part of a
    // message. With a null warning the log is not consulted.
    if (c.warning) {
        EXPECT_NE(MachineRig::log().find(c.warning), std::string::npos) << c.controller << "\n" << MachineRig::log();
    }
}

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Names the controller in failures raised inside the check lambdas, which do not know
        // which row they serve.
        SCOPED_TRACE(c.controller);
        runCase(c);
    }
}

TEST(Controllers, StateAndVariables)
{
    // Rejected indices are paired with a look at the last valid neighbour: VarSet on 60 must leave
    // var[59] at 0. The VarRangeSet row packs three variables into one number: after setting 2 to
    // 4 to the value 3, var[1] * 100 + var[2] * 10 + var[4] is 0 + 30 + 3 = 33, which shows both
    // ends set and the variable before them untouched. A range given backwards, 10 to 3, still
    // draws from 3 to 10. LifeAdd with kill = 0 stops at 1, and PowerAdd of 5000 stops at 3000.
    runCases({
        {"type = ChangeState\nvalue = -5\nanim = -7",
         [](MPlayer& p) { EXPECT_EQ(int(p.stateNo), 0); },
         "attempted change to negative state"},
        {"type = ChangeState\nvalue = 0\nanim = -7", [](MPlayer&) {}, "attempted change to negative anim"},
        {"type = ChangeState\nvalue = 0\nctrl = 0", [](MPlayer& p) { EXPECT_FALSE(p.ctrl); }},
        {"type = VarSet\nv = 60\nvalue = 1", [](MPlayer& p) { EXPECT_EQ(int(p.var[59]), 0); },
         "setvar out of range(60)"},
        {"type = VarSet\nfv = 40\nvalue = 1", [](MPlayer& p) { EXPECT_EQ(float(p.fvar[39]), 0.0f); },
         "setvar out of range(40)"},
        {"type = VarSet\nsysvar(5) = 1", [](MPlayer& p) { EXPECT_EQ(int(p.sysVar[4]), 0); },
         "set sysvar out of range(5)"},
        {"type = VarSet\nsysfvar(4) = 2.5", [](MPlayer& p) { EXPECT_EQ(float(p.sysFVar[4]), 2.5f); }},
        // Integer sums wrap as the engine's do, without overflowing.
        {"type = VarAdd\nv = 0\nvalue = 1", [](MPlayer& p) { EXPECT_EQ(int(p.var[0]), INT_MIN); }, nullptr,
         [](MPlayer& p) { p.var[0] = INT_MAX; }},
        {"type = VarRandom\nv = 2\nrange = 10, 3",
         [](MPlayer& p) { EXPECT_TRUE(p.var[2] >= 3 && p.var[2] <= 10) << int(p.var[2]); }},
        // A range over the whole int draws in 64 bits.
        {"type = VarRandom\nv = 2\nrange = -2147483647 - 1, 2147483647", [](MPlayer&) {}},
        {"type = VarRandom\nv = 60", [](MPlayer&) {}, "randomized var out of range (60)"},
        {"type = VarRangeSet\nfirst = 5\nlast = 5\nvalue = 3", [](MPlayer& p) { EXPECT_EQ(int(p.var[5]), 0); },
         "set illegal var range (5-5)"},
        {"type = VarRangeSet\nfirst = 2\nlast = 4\nvalue = 3",
         [](MPlayer& p) { EXPECT_EQ(int(p.var[1]) * 100 + int(p.var[2]) * 10 + int(p.var[4]), 33); }},
        {"type = LifeAdd\nvalue = -2000\nkill = 0", [](MPlayer& p) { EXPECT_EQ(int(p.life), 1); }},
        {"type = PowerAdd\nvalue = 5000", [](MPlayer& p) { EXPECT_EQ(*p.powerOwner, 3000); }},
        {"type = HitOverride\nattr = SCA, AA\nslot = 9\nstateno = 800\ntime = 5",
         [](MPlayer& p) {
             // Slot 9 does not exist, so the override is not dropped but stored in slot 0, with
             // its state number intact.
             EXPECT_TRUE(p.hitOverride[0].active);
             EXPECT_EQ(int(p.hitOverride[0].stateNo), 800);
         },
         "illegal override slot: 0 assumed"},
    });
}

TEST(Controllers, HitDefinitions)
{
    // Ends in a newline so that rows can append further keys directly; used bare, it merely leaves
    // a blank line before the trigger.
    const std::string hitDef = "type = HitDef\nattr = S, NA\n";
    // Bad values are treated in different ways here: a negative fall.recovertime is replaced by 4,
    // while a negative air.juggle is discarded and the 7 put there by prepare survives.
    runCases({
        {hitDef + "chainid = 5\nnochainid = 5",
         [](MPlayer& p) {
             EXPECT_TRUE(p.hitDef.active);
             // Naming the same id in chainid and nochainid cancels both: the fields hold -1, yet
             // the HitDef itself still becomes active.
             EXPECT_EQ(p.hitDef.chainId, -1);
             EXPECT_EQ(p.hitDef.noChainId[0], -1);
             EXPECT_EQ(p.hitDef.noChainId[1], -1);
         }},
        {hitDef + "fall.recovertime = -1", [](MPlayer& p) { EXPECT_EQ(p.hitDef.fallRecoverTime, 4); },
         "specified negative recovertime"},
        // air.juggle is checked, and the statedef's juggle points stay.
        {hitDef + "air.juggle = -5", [](MPlayer& p) { EXPECT_EQ(p.hitDef.juggle, 7); }, "illegal juggle points",
         [](MPlayer& p) { p.hitDef.juggle = 7; }},
        {hitDef + "pausetime = 3, 3",
         [](MPlayer& p) {
             // Under this version the attacker's pause is one tick shorter than written, 3
             // becoming 2, while the target's shake time keeps its 3. The next row repeats the
             // keys with the default version and expects the full 3.
             EXPECT_EQ(p.hitDef.pauseTime, 2);
             EXPECT_EQ(p.hitDef.shakeTime, 3);
         },
         nullptr, [](MPlayer&) {}, 0x00020000u},
        {hitDef + "pausetime = 3, 3", [](MPlayer& p) { EXPECT_EQ(p.hitDef.pauseTime, 3); }},
        {hitDef + "id = -3\np2facing = 2",
         [](MPlayer& p) {
             // Both values fall back to 0, the negative id with a warning; the row expects no
             // particular message for p2facing.
             EXPECT_EQ(p.hitDef.id, 0);
             EXPECT_EQ(p.hitDef.p2Facing, 0);
         },
         "assigned negative hitID"},
        // Without guard.dist the HitDef keeps the guard distance the state gave it (attack.dist).
        {hitDef, [](MPlayer& p) { EXPECT_EQ(p.hitDef.guardDist, 160); }},
        {hitDef + "guard.dist = 40", [](MPlayer& p) { EXPECT_EQ(p.hitDef.guardDist, 40); }},
        {"type = ReversalDef\nreversal.attr = SCA, AA",
         [](MPlayer& p) { EXPECT_TRUE(p.hitDef.active); }},
        // A lifting hit does not stand its target unless forcestand says so.
        {hitDef + "ground.velocity = -4, -3", [](MPlayer& p) { EXPECT_FALSE(p.hitDef.forceStand); }},
        {hitDef + "ground.velocity = -4, -3\nforcestand = 1", [](MPlayer& p) { EXPECT_TRUE(p.hitDef.forceStand); }},
    });
}

// The HitDef of a state lands on a crouching player: without forcestand it stays crouched.
TEST(Controllers, ALiftingHitKeepsACrouchingTargetCrouched)
{
    // The forcestand text carries its own newline because the trigger line follows it directly;
    // the empty string adds no key at all.
    for (const char* forceStand : {"", "forcestand = 1\n"}) {
        SCOPED_TRACE(forceStand);
        MachineRig rig;
        const std::string states = std::string("[Statedef 3]\ntype = S\nphysics = N\n[State t]\ntype = HitDef\n"
                                               "attr = S, NA\nground.type = High\nground.velocity = -4, -3\n")
                                   + forceStand
                                   + "trigger1 = 1\n[Statedef 0]\ntype = S\nphysics = N\n[State n]\ntype = Null\n"
                                     "trigger1 = 1\n";
        Engine::MCharacterData* data = rig.character(states);
        ASSERT_TRUE(data);
        MPlayer& attacker = rig.place(1, data, 1);
        MPlayer& target = rig.place(2, data, 2);
        attacker.changeState(3);
        // The HitDef has to be carried out by a tick before regularHit is called, since the hit
        // reads its data from attacker.hitDef.
        MachineRig::tick(attacker);
        ASSERT_TRUE(attacker.hitDef.active);
        // 2 is the crouching state type. It is written directly, so the target needs no crouching
        // state of its own.
        target.stateType = 2;
        // Calling the hit directly leaves collision boxes and hit detection out of the test.
        attacker.regularHit(target);
        // An empty string tests as false through its terminating zero, so the run without
        // forcestand expects 5010, the crouching get-hit state, and the other 5000, the standing
        // one.
        EXPECT_EQ(int(target.stateNo), *forceStand ? 5000 : 5010);
    }
}

TEST(Controllers, ScreenEffectsAndPauses)
{
    // Reads g_system when called and returns a copy, so each check sees the shake of its own run.
    // The rows capture it by reference, which holds because runCases finishes before this scope
    // ends.
    const auto shake = [] { return Engine::g_system->envShake; };
    // Some out-of-range values are corrected and others are kept with a warning. A frequency of 0
    // becomes 0.001 and -60 becomes 60, whereas a PalFX color of 300 is stored as given.
    runCases({
        {"type = EnvShake\ntime = 10\nfreq = 0", [&](MPlayer&) { EXPECT_FLOAT_EQ(shake().freq, 0.001f); }},
        {"type = EnvShake\ntime = 10\nfreq = 120", [&](MPlayer&) { EXPECT_FLOAT_EQ(shake().phase, 90.0f); }},
        {"type = EnvShake\ntime = 10\nfreq = -60", [&](MPlayer&) { EXPECT_FLOAT_EQ(shake().freq, 60.0f); },
         "negative freq for EnvShake"},
        {"type = PalFX\ntime = 5\ncolor = 300", [](MPlayer& p) { EXPECT_EQ(p.runningPalFX.color, 300); },
         "invalid PalFX color value"},
        {"type = PalFX\ntime = -5\nmul = -1, 256, 256",
         [](MPlayer& p) {
             // The negative time is raised to 0, but the negative mul is stored as written and
             // merely reported.
             EXPECT_EQ(p.runningPalFX.time, 0);
             EXPECT_EQ(p.runningPalFX.mulR, -1);
         },
         "invalid PalFX mul value"},
        {"type = Pause\ntime = 5\nmovetime = 10",
         [](MPlayer& p) {
             // A movetime longer than the pause is dropped to 0, not cut down to the pause's 5
             // ticks. Pause uses record 0 and SuperPause record 1.
             EXPECT_EQ(Engine::g_system->pauseRecords[0].time, 5);
             EXPECT_EQ(int(p.pauseMoveTime), 0);
         },
         "set illegal pausemovetime"},
        {"type = Pause\ntime = -1", [](MPlayer&) { EXPECT_EQ(Engine::g_system->pauseRecords[0].time, 0); },
         "set illegal pausetime"},
        {"type = SuperPause\nmovetime = 40\nunhittable = 1",
         [](MPlayer& p) {
             // No time is given, so the default of 30 applies, and the movetime of 40 is judged
             // against it and dropped. The unhittable time comes out one tick longer than the
             // pause, 30 + 1 = 31.
             EXPECT_EQ(Engine::g_system->pauseRecords[1].time, 30);
             EXPECT_EQ(int(p.superPauseMoveTime), 0);
             EXPECT_EQ(int(p.unhittableTime), 31);
         },
         "set illegal pausemovetime"},
        {"type = EnvColor\nvalue = 0, 128, 0\ntime = 4",
         [](MPlayer&) {
             // time = 4 reads back as 5 after the tick, one more than the key says.
             EXPECT_EQ(Engine::g_system->envColor.time, 5);
             EXPECT_EQ(int(Engine::g_system->envColor.color[0]), 0);
             EXPECT_EQ(int(Engine::g_system->envColor.color[1]), 128);
         }},
        {"type = Zoom\npos = 0, 0\nscale = 0.5\nlag = 3",
         [](MPlayer&) {
             // Both values are brought to 1: the scale from 0.5 upwards and the lag from 3
             // downwards. The warning looked for concerns the scale.
             EXPECT_FLOAT_EQ(Engine::g_system->zoomScale, 1.0f);
             EXPECT_FLOAT_EQ(Engine::g_system->zoomLag, 1.0f);
         },
         "clamping value zoom.scale", [](MPlayer&) {}, 0x01010000u},
    });
}

TEST(Controllers, ScreenBoundAndFallVelocities)
{
    // The two ScreenBound rows use opposite values for all three flags, so a flag that was never
    // written would fail in one of them whatever it started as.
    runCases({
        {"type = ScreenBound\nvalue = 1\nmovecamera = 1, 0",
         [](MPlayer& p) {
             EXPECT_TRUE(p.constrainOnScreen);
             EXPECT_TRUE(p.cameraFollowX);
             EXPECT_FALSE(p.cameraFollowY);
         }},
        {"type = ScreenBound\nvalue = 0\nmovecamera = 0, 1",
         [](MPlayer& p) {
             EXPECT_FALSE(p.constrainOnScreen);
             EXPECT_FALSE(p.cameraFollowX);
             EXPECT_TRUE(p.cameraFollowY);
         }},
        {"type = HitFallSet\nxvel = 2.5\nyvel = -3",
         [](MPlayer& p) {
             EXPECT_FLOAT_EQ(p.fallVel[0], 2.5f);
             EXPECT_FLOAT_EQ(p.fallVel[1], -3.0f);
         }},
        // A velocity not given stays.
        {"type = HitFallSet\nyvel = -6",
         [](MPlayer& p) {
             // 1.5 comes from prepare, which sets it after the state change; the controller names
             // yvel alone.
             EXPECT_FLOAT_EQ(p.fallVel[0], 1.5f);
             EXPECT_FLOAT_EQ(p.fallVel[1], -6.0f);
         },
         nullptr, [](MPlayer& p) { p.fallVel[0] = 1.5f; }},
    });
}

// What the two hit-by slots let through after HitBy and NotHitBy: a HitBy list lets an attack
// through and a NotHitBy list refuses it when the attack's posture and its kind are both
// listed, postures alone standing for every kind of them and kinds alone for every posture.
TEST(Controllers, HitByListsAgainstAttacks)
{
    using namespace Engine;
    constexpr std::uint32_t S = AttrStand, C = AttrCrouch, A = AttrAir;
    struct Attack
    {
        std::uint32_t attr;
        bool hits;
    };
    struct ListCase
    {
        // One or more controllers in the form that Case::controller takes, without the last
        // trigger line.
        const char* controllers;
        std::vector<Attack> attacks;
    };
    // With S, NA a standing normal attack is refused, while a crouching normal attack and a
    // standing special attack pass, as each matches one half only. A leading comma leaves the
    // posture empty, so ", AT" covers a standing normal throw and an airborne hyper throw alike.
    // In the last case an attack must pass both slots: the standing normal attack is stopped by
    // the second, and the standing throw by the first, which lists attacks but no throws.
    const ListCase cases[] = {
        {"type = NotHitBy\nvalue = SCA", {{S | AttrNormalAttack, false}, {A | AttrHyperProjectile, false}}},
        {"type = NotHitBy\nvalue = C", {{C | AttrNormalAttack, false}, {S | AttrNormalAttack, true}}},
        {"type = NotHitBy\nvalue = , NT, ST, HT",
         {{S | AttrNormalThrow, false}, {A | AttrHyperThrow, false}, {S | AttrNormalAttack, true}}},
        {"type = NotHitBy\nvalue = SCA, NA",
         {{S | AttrNormalAttack, false}, {A | AttrNormalAttack, false}, {S | AttrSpecialAttack, true}}},
        {"type = NotHitBy\nvalue = S, NA",
         {{S | AttrNormalAttack, false}, {C | AttrNormalAttack, true}, {S | AttrSpecialAttack, true}}},
        {"type = NotHitBy\nvalue = SC, AT",
         {{C | AttrSpecialThrow, false}, {A | AttrNormalThrow, true}, {S | AttrNormalAttack, true}}},
        {"type = NotHitBy\nvalue = S, AA, AT, AP", {{S | AttrHyperProjectile, false}, {C | AttrNormalAttack, true}}},
        {"type = HitBy\nvalue = SCA, NA", {{C | AttrNormalAttack, true}, {C | AttrSpecialAttack, false}}},
        {"type = HitBy\nvalue = SCA", {{S | AttrNormalAttack, true}, {A | AttrHyperProjectile, true}}},
        {"type = HitBy\nvalue = , AT",
         {{S | AttrNormalThrow, true}, {A | AttrHyperThrow, true}, {S | AttrNormalAttack, false}}},
        {"type = HitBy\nvalue = C, HP",
         {{C | AttrHyperProjectile, true}, {S | AttrHyperProjectile, false}, {C | AttrNormalProjectile, false}}},
        // The second slot refuses on its own.
        {"type = HitBy\nvalue = SCA, AA\ntrigger1 = 1\n[State u]\ntype = NotHitBy\nvalue2 = S, NA",
         {{C | AttrNormalAttack, true}, {S | AttrNormalAttack, false}, {S | AttrNormalThrow, false}}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.controllers);
        runCase({c.controllers, [&c](MPlayer& p) {
                     for (const Attack& attack : c.attacks) {
                         EXPECT_EQ(p.hitByAllows(attack.attr), attack.hits) << attack.attr;
                         // mayBeHitAtAll must be true whenever some attack gets through. The
                         // reverse is not asserted, since a player it accepts may still refuse the
                         // attack at hand.
                         EXPECT_TRUE(!attack.hits || p.mayBeHitAtAll()) << attack.attr;
                     }
                 }});
    }
}

// Returns the clipboard as a string that compares directly with a literal. Going through c_str
// ends it at the first zero; returning the buffer itself would give 8192 characters, padding
// included, and no comparison would match.
std::string clipboard(const MPlayer& p)
{
    std::string text(8192, '\0');
    p.clipboard->dump(-1, &text[0], unsigned(text.size()));
    return text.c_str();
}

TEST(Controllers, ClipboardTextsAreNeverFormats)
{
    // Conversions and parameter types need not agree: 1.5 under %d prints as 1.5, the integer 2
    // under %f as 2.000000, and the failed 1/0 as (bottom). In the first row %% collapses once, so
    // %%s ends as a literal %s and %d%% with 5 as 5%. The row with huge widths checks that the
    // first 156 characters are spaces.
    runCases({
        // The finished text holds conversions of its own, which the log must not read.
        {"type = DisplayToClipboard\ntext = \"%%s %%n %%d %d%%\"\nparams = 5",
         [](MPlayer& p) { EXPECT_EQ(clipboard(p), "%s %n %d 5%"); }},
        {"type = AppendToClipboard\ntext = \"%d %f %d\"\nparams = 1.5, 2, 1/0",
         [](MPlayer& p) { EXPECT_EQ(clipboard(p), "old\n1.5 2.000000 (bottom)"); }, "Divison by zero",
         [](MPlayer& p) { p.clipboard->append("old\n"); }},
        // Widths and precisions beyond the buffer are bounded by it.
        {"type = DisplayToClipboard\ntext = \"%99999999d%4000d%4000.4000f%.99999999f%+-#9999999999d|\"\n"
         "params = 1, 2, 3.0, 4.0, 5",
         [](MPlayer& p) { EXPECT_EQ(clipboard(p).find_first_not_of(' '), 156u); }},
        {"type = ClearClipboard", [](MPlayer& p) { EXPECT_EQ(clipboard(p), ""); }, nullptr,
         [](MPlayer& p) { p.clipboard->append("old"); }},
    });
}

// A player with two targets: hit id 1 standing, hit id 2 guarding.
class TargetRig
{
public:
    TargetRig(const std::string& controller)
    {
        // Statedef 700 is the destination for TargetState; the remainder matches the text runCase
        // builds.
        const std::string states = "[Statedef 3]\ntype = S\nphysics = N\n[State t]\n" + controller
                                   + "\ntrigger1 = 1\n[Statedef 0]\ntype = S\nphysics = N\n[State n]\ntype = Null\n"
                                     "trigger1 = 1\n[Statedef 700]\ntype = S\n[State n]\ntype = Null\ntrigger1 = 1\n";
        data = rig.character(states);
        // GoogleTest's fatal assertions cannot be used in a constructor, so the failure is
        // recorded here and the set-up is left by an explicit return.
        EXPECT_TRUE(data);
        if (!data)
            return;
        attacker = &rig.place(1, data, 1);
        for (int i = 0; i < 2; ++i) {
            // The targets take places 2 and 4, opposite the attacker's side, each with character
            // data of its own.
            MPlayer& t = rig.place(2 + 2 * i, rig.character(states, "kfm2"), 2);
            t.hitChainId = 1 + i;
            t.guarding = i == 1;
            Engine::MTarget entry;
            entry.player = &t;
            // The entry is put straight into the attacker's list, so no hit has to land first. It
            // is moved from here and must not be used afterwards.
            attacker->targets->emplace(t.slot, t.id, std::move(entry));
            targets[i] = &t;
        }
        attacker->changeState(3);
    }
    // Ticks the attacker alone. The targets do not run, so the values read from them are those the
    // controller left.
    void run() { MachineRig::tick(*attacker); }

    MachineRig rig;
    Engine::MCharacterData* data = nullptr;
    MPlayer* attacker = nullptr;
    // Index 0 is the unguarded target with hit id 1, index 1 the guarding one with hit id 2.
    MPlayer* targets[2] = {};
};

TEST(Controllers, TargetsSkipGuardingPlayers)
{
    {
        // id = -1 accepts any hit id, so it is guarding alone that keeps the second target out of
        // state 700.
        TargetRig r("type = TargetState\nvalue = 700\nid = -1");
        r.run();
        EXPECT_EQ(int(r.targets[0]->stateNo), 700);
        // State 700 was given by the attacker, so the target no longer runs on states of its own.
        EXPECT_FALSE(r.targets[0]->stateOwner.isOwn());
        EXPECT_NE(int(r.targets[1]->stateNo), 700);
    }
    {
        TargetRig r("type = TargetLifeAdd\nvalue = -100\nid = 1");
        r.run();
        // The life starts at 1000, and 1000 - 100 leaves 900.
        EXPECT_EQ(int(r.targets[0]->life), 900);
        EXPECT_EQ(int(r.targets[1]->life), 1000);
    }
    {
        TargetRig r("type = TargetVelSet\nx = 2\ny = -1");
        r.run();
        // x = 2 arrives as -2 while y = -1 keeps its sign: the horizontal part is turned round for
        // this target, the vertical is not.
        EXPECT_DOUBLE_EQ(r.targets[0]->vel.x, -2.0);
        EXPECT_DOUBLE_EQ(r.targets[0]->vel.y, -1.0);
        EXPECT_DOUBLE_EQ(r.targets[1]->vel.x, 0.0);
    }
    {
        TargetRig r("type = TargetBind\ntime = -3\npos = 10, -5");
        r.run();
        EXPECT_NE(MachineRig::log().find("set illegal target bindtime"), std::string::npos);
        int held = 0;
        // The walk covers the capacity and not the count, because itemAt gives null for places
        // without an entry.
        for (int i = 0; i < int(r.attacker->targets->capacity()); ++i) {
            if (const Engine::MTarget* t = r.attacker->targets->itemAt(i))
                held += t->bindTime == 1 && float(t->bindPosX) == 10.0f ? 1 : 0;
        }
        // One entry holds the bind, with the illegal time of -3 replaced by 1; the guarding target
        // is not bound.
        EXPECT_EQ(held, 1);
    }
    {
        // TargetDrop goes past guarding: only the excluded id stays.
        TargetRig r("type = TargetDrop\nexcludeid = 2");
        r.run();
        // One target left in total and one left with id 2 means that the survivor is the excluded
        // one, although it was guarding.
        EXPECT_EQ(r.attacker->numTargets(-1), 1);
        EXPECT_EQ(r.attacker->numTargets(2), 1);
    }
    {
        // An excludeid of -1 spares nobody, so the guarding target goes too.
        TargetRig r("type = TargetDrop\nexcludeid = -1");
        r.run();
        EXPECT_EQ(r.attacker->numTargets(-1), 0);
    }
}

TEST(Controllers, RelativesAndTeams)
{
    runCases({
        // A player that is not a helper has no parent and says nothing.
        {"type = ParentVarSet\nv = 3\nvalue = 9", [](MPlayer& p) { EXPECT_EQ(int(p.var[3]), 0); }},
        {"type = ParentVarSet\nv = 3\nvalue = 9", [](MPlayer&) {}, "no parent for parentvarset",
         [](MPlayer& p) { p.isHelper = true; }},
        {"type = DestroySelf", [](MPlayer& p) { EXPECT_TRUE(p.active); }, "destroyself called for non-helper"},
        {"type = BindToParent\ntime = 5", [](MPlayer&) {}, "No parent for bindtoparent"},
        // Without a partner TagIn still ends the pass; the state runs again in the same tick,
        // past the controller its countdown now holds. (At state time 0 the countdowns start
        // afresh on each pass, so the pass would repeat until the loop limit.)
        {"type = TagIn\nstateno = 0\npartnerstateno = -1\ntrigger1 = 1\n[State after]\ntype = VarAdd\nv = 1\nvalue = 1",
         [](MPlayer& p) {
             EXPECT_EQ(int(p.stateNo), 3);
             // Exactly 1 proves both halves: 0 would mean that the state did not run again, and 2
             // that the first pass went on past TagIn.
             EXPECT_EQ(int(p.var[1]), 1);
         },
         nullptr, [](MPlayer& p) { p.stateTime = 1; }},
        {"type = TagOut", [](MPlayer& p) { EXPECT_TRUE(p.taggedOut); }, nullptr,
         [](MPlayer& p) { p.stateTime = 1; }},
    });
}

// A helper's ParentVarSet and ParentVarAdd: var reaches the parent's int variables, every
// other form (fvar, sysvar, sysfvar) its float variables.
TEST(Controllers, ParentVariablesOfAHelper)
{
    struct ParentCase
    {
        const char* keys;
        std::function<void(const MPlayer&)> check;
        const char* warning;
    };
    // The limits are those of the arrays written to. sysvar(2) lands in fvar[2], index 39 is
    // accepted for floats and 40 refused, even in the sysfvar form, and 60 is refused for ints.
    const ParentCase cases[] = {
        {"type = ParentVarSet\nsysvar(2) = 5", [](const MPlayer& parent) {
             EXPECT_EQ(float(parent.fvar[2]), 5.0f);
             EXPECT_EQ(int(parent.sysVar[2]), 0);
         }, nullptr},
        {"type = ParentVarSet\nv = 7\nvalue = 3", [](const MPlayer& parent) { EXPECT_EQ(int(parent.var[7]), 3); },
         nullptr},
        {"type = ParentVarAdd\nfvar(39) = 1.5", [](const MPlayer& parent) { EXPECT_EQ(float(parent.fvar[39]), 1.5f); },
         nullptr},
        {"type = ParentVarSet\nsysfvar(40) = 1", [](const MPlayer&) {}, "setvar out of range(40)"},
        {"type = ParentVarSet\nv = 60\nvalue = 1", [](const MPlayer&) {}, "setvar out of range(60)"},
    };
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.keys);
        MachineRig rig;
        const std::string states = std::string("[Statedef 3]\ntype = S\nphysics = N\n[State t]\n") + c.keys
                                   + "\ntrigger1 = 1\n[Statedef 0]\ntype = S\nphysics = N\n[State n]\ntype = Null\n"
                                     "trigger1 = 1\n";
        Engine::MCharacterData* data = rig.character(states);
        ASSERT_TRUE(data);
        MPlayer& parent = rig.place(3, data, 1);
        MPlayer& helper = rig.place(1, data, 1);
        helper.isHelper = true;
        // The link to the parent is held twice, as a pointer and as an id, and the two are set to
        // agree.
        helper.parent = &parent;
        helper.parentId = parent.id;
        helper.changeState(3);
        rig.clearReports();
        // The parent is not ticked, so a change in its variables can come from the helper's
        // controller alone.
        MachineRig::tick(helper);
        c.check(parent);
        // Stricter than runCase: a case without a warning also requires that no range message was
        // written.
        if (c.warning)
            EXPECT_NE(MachineRig::log().find(c.warning), std::string::npos) << MachineRig::log();
        else
            EXPECT_EQ(MachineRig::log().find("out of range"), std::string::npos) << MachineRig::log();
    }
}

TEST(Controllers, TagInWithAPartner)
{
    MachineRig rig;
    const std::string states = "[Statedef 3]\ntype = S\n[State t]\ntype = TagIn\nstateno = 0\npartnerstateno = -1\n"
                               "trigger1 = 1\n[Statedef 0]\ntype = S\n[State n]\ntype = Null\ntrigger1 = 1\n";
    Engine::MCharacterData* data = rig.character(states);
    ASSERT_TRUE(data);
    MPlayer& p = rig.place(1, data, 1);
    // Same side as p, which is what makes it a partner for TagIn.
    MPlayer& partner = rig.place(3, data, 1);
    partner.stateNo = 0;
    p.changeState(3);
    MachineRig::tick(p);
    // With a partner present, stateno = 0 takes effect, unlike the partnerless row above, where
    // the player stays in state 3. The negative partnerstateno is reported without holding that
    // back.
    EXPECT_EQ(int(p.stateNo), 0);
    EXPECT_NE(MachineRig::log().find("attempted change to negative stateno"), std::string::npos);
}

TEST(Controllers, VictoryQuoteGoesToTheMembersRecord)
{
    struct QuoteCase
    {
        const char* name;
        std::function<void(MPlayer&)> prepare;
        // The value expected in quote[1]; -1 means that nothing was recorded.
        int expected;
    };
    const QuoteCase cases[] = {
        {"member 1 of team 0", [](MPlayer& p) { p.persistSlot[1] = 1; }, 3},
        {"a helper keeps none", [](MPlayer& p) { p.isHelper = true; }, -1},
        {"no team storage", [](MPlayer& p) { p.persistSlot[0] = -1; }, -1},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The game block is the case's own: the team goes in and out with it.
        Engine::MTeam team;
        Engine::MTeam* kept = nullptr;
        runCase({"type = VictoryQuote\nvalue = 3",
                 [&](MPlayer&) {
                     EXPECT_EQ(team.quote[1], c.expected);
                     EXPECT_EQ(team.quote[0], -1);
                     // Has to happen in the check, the last step at which the run's rig is still
                     // alive; otherwise the system would be left pointing at a local object.
                     Engine::g_system->teams[0] = kept;
                 },
                 nullptr, [&](MPlayer& p) {
                     kept = Engine::g_system->teams[0];
                     Engine::g_system->teams[0] = &team;
                     p.persistSlot[0] = 0;
                     p.persistSlot[1] = 1;
                     // Runs after the common set-up, so a case can undo part of it, such as
                     // setting persistSlot[0] to -1.
                     c.prepare(p);
                 }});
    }
}

TEST(Controllers, MakeDustDrawsOnItsSpacing)
{
    // Each cloud takes two random numbers, on the ticks whose round-state time the spacing
    // divides; outside a fight no cloud is made, but the numbers are still drawn.
    struct DustCase
    {
        const char* keys;
        int roundStateTime;
        int draws;
        const char* warning;
    };
    // 6 is divisible by 3 and costs one cloud's two draws; 7 is not and costs none. A spacing of 0
    // warns but still draws at 7. Giving pos2 as well makes two clouds, 2 * 2 = 4 draws.
    const DustCase cases[] = {
        {"spacing = 3", 6, 2, nullptr},
        {"spacing = 3", 7, 0, nullptr},
        {"spacing = 0", 7, 2, "makedust spacing <= 0"},
        {"pos = 4, -2\npos2 = 8, -2\nspacing = 1", 5, 4, nullptr},
    };
    for (const DustCase& c : cases) {
        SCOPED_TRACE(c.keys);
        Engine::MGameRandom expected;
        runCase({std::string("type = MakeDust\n") + c.keys,
                 [&](MPlayer&) {
                     for (int i = 0; i < c.draws; ++i)
                         expected.next();
                     // The copy is advanced by the expected number of draws, and then the next
                     // number of each generator is compared. One draw too many or too few puts
                     // them out of step.
                     EXPECT_EQ(Engine::g_system->rng.next(), expected.next());
                 },
                 c.warning, [&](MPlayer&) {
                     Engine::g_system->roundStateTime = c.roundStateTime;
                     // Copied in prepare, right before the tick, so that numbers drawn while
                     // loading or placing the character do not count.
                     expected = Engine::g_system->rng;
                 }});
    }
}

} // namespace

