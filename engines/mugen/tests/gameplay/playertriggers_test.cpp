// The triggers evaluated on prepared players: every catalogue trigger gives one value, the
// redirections find their players or say why not, and the argument rules hold.
#include "gameplay/triggerrig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/background/mbgctrl.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mtrigger.h"
#include "engine/states/triggertables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using GameplayTest::Evaluated;
using GameplayTest::TriggerRig;
using Result = Engine::MInstructionScope::Result;

constexpr Result Int = Engine::MInstructionScope::Int;
constexpr Result Float = Engine::MInstructionScope::Float;
constexpr Result Bottom = Engine::MInstructionScope::Bottom;
// A value kept by a part of the game that is not in this build, or drawn: any one value.
constexpr Result Any = Engine::MInstructionScope::None;

// One text with the kind of result it must give. The value is a double so that one field holds the
// expected ints and floats alike; for Bottom and Any it is not looked at.
struct Case
{
    const char* text;
    Result result;
    double value;
};

// kfm (id 56, side 1) evaluates; ryu (57) is its nearest enemy and its target, hit by a
// HitDef of id 5; chun (58) its partner; helper 7 (60) its helper.
const Case s_catalogue[] = {
    {"time", Int, 7},
    {"statetime", Int, 7},
    {"animtime", Int, 5 - 15},
    {"animelem = 2", Int, 0},
    {"animelem = 2, >= 0", Int, 1},
    {"anim", Int, 200},
    {"pos x", Any, 0},
    {"pos y", Float, -20},
    {"screenpos x", Any, 0},
    {"vel x", Float, 2},
    {"vel y", Float, -3},
    {"timemod = 4, 3", Int, 1},
    {"p2dist x", Float, 60},
    {"p2dist y", Float, 20},
    {"p2bodydist x", Float, 148 - 116},
    {"p2life", Int, 600},
    {"frontedgedist", Any, 0},
    {"backedgebodydist", Any, 0},
    {"life", Int, 800},
    {"lifemax", Int, 1000},
    {"power", Int, 500},
    {"powermax", Int, 3000},
    {"alive", Int, 1},
    {"command = \"x\"", Int, 1},
    {"command != \"x\"", Int, 0},
    {"command = \"y\"", Int, 0},
    {"camerapos x", Any, 0},
    {"camerazoom", Any, 0},
    {"ailevel", Int, 5},
    {"hitcount", Int, 4},
    {"uniqhitcount", Int, 2},
    {"movehit", Int, 6},
    {"moveguarded", Int, 0},
    {"movecontact", Int, 6},
    {"movereversed", Int, 0},
    {"inguarddist", Any, 0},
    {"stateno", Int, 200},
    {"prevstateno", Int, 20},
    {"p2stateno", Int, 5000},
    {"statetype = S", Int, 1},
    {"p2statetype != A", Int, 0},
    {"movetype = A", Int, 1},
    {"p2movetype = H", Int, 1},
    {"ctrl", Int, 0},
    {"hitdefattr = SC, NA", Any, 0},
    // Drawn: its range is checked on its own.
    {"random", Any, 0},
    {"numproj", Any, 0},
    {"projhit = 1", Any, 0},
    {"projguarded3 = 0", Any, 0},
    {"projcontact = 1, < 5", Any, 0},
    {"name = \"KFM\"", Int, 1},
    {"p1name != \"kfm\"", Int, 0},
    {"p2name = \"Ryu\"", Int, 1},
    {"p3name = \"chun\"", Int, 1},
    {"p4name = \"chun\"", Bottom, 0},
    {"authorname = \"ELECBYTE\"", Int, 1},
    {"numpartner", Int, 1},
    {"numenemy", Int, 1},
    {"id", Int, 56},
    {"facing", Int, 1},
    {"hitfall", Int, 1},
    {"hitshakeover", Int, 1},
    {"hitover", Int, 1},
    {"hitvel x", Float, 3},
    {"hitvel y", Float, -2},
    {"hitpausetime", Int, 3},
    {"canrecover", Int, 1},
    {"palno", Int, 3},
    {"winperfect", Any, 0},
    {"win", Any, 0},
    {"winko", Any, 0},
    {"lose", Any, 0},
    {"losetime", Any, 0},
    {"drawgame", Any, 0},
    {"matchover", Any, 0},
    {"gametime", Int, 321},
    {"roundno", Any, 0},
    {"roundstate", Int, 2},
    {"matchno", Int, 4},
    {"roundsexisted", Any, 0},
    {"teamside", Int, 1},
    {"teammode = single", Any, 0},
    {"ishometeam", Int, 0},
    {"numexplod", Any, 0},
    {"numexplod(3)", Any, 0},
    {"numtarget", Int, 1},
    {"numtarget(5)", Int, 1},
    {"numtarget(4)", Int, 0},
    {"gethitvar(fall.xvel)", Float, 1.5},
    {"gethitvar(damage)", Int, 30},
    {"const(size.height)", Int, 60},
    {"const(data.life)", Int, 1000},
    {"const(size.xscale)", Float, 1.25},
    {"stageinfo(info.name) = \"x\"", Any, 0},
    {"tickspersecond", Int, 60},
    {"ishelper", Int, 0},
    {"ishelper(7)", Int, 0},
    {"numhelper", Int, 1},
    {"numhelper(8)", Int, 0},
    {"parentdist x", Bottom, 0},
    {"rootdist y", Bottom, 0},
    {"standby", Any, 0},
    {"gamemode", Int, 0},
    {"gamewidth", Any, 0},
    {"gameheight", Any, 0},
    {"screenwidth", Float, 320},
    {"screenheight", Float, 240},
    {"backedge", Any, 0},
    {"frontedge", Any, 0},
    {"leftedge", Any, 0},
    {"rightedge", Any, 0},
    {"topedge", Any, 0},
    {"bottomedge", Any, 0},
    {"pi", Float, 3.1415927},
    {"e", Float, 2.7182817},
    {"ifelse(life > 500, 1, 2)", Int, 1},
    {"log(2, 8)", Float, 3},
    {"sin(0)", Float, 0},
    {"cos(0)", Float, 1},
    {"tan(0)", Float, 0},
    {"asin(0)", Float, 0},
    {"acos(1)", Float, 0},
    {"atan(0)", Float, 0},
    {"exp(0)", Float, 1},
    {"ln(1)", Float, 0},
    {"abs(-3)", Int, 3},
    {"floor(-2.5)", Int, -3},
    {"ceil(2.5)", Int, 3},
    {"animelemtime(2)", Int, 1},
    {"animexist(200)", Int, 1},
    {"animexist(201)", Int, 0},
    {"selfanimexist(200)", Int, 1},
    {"playeridexist(57)", Int, 1},
    {"playeridexist(99)", Int, 0},
    {"projhittime(0)", Any, 0},
    {"projguardedtime(1)", Any, 0},
    {"projcontacttime(0)", Any, 0},
    {"projcanceltime(0)", Any, 0},
    {"numprojid(1)", Any, 0},
    {"var(3)", Int, 42},
    {"fvar(2)", Float, 1.5},
    {"sysvar(1)", Int, 9},
    {"sysfvar(0)", Float, 0},
    {"animelemno(0)", Int, 2},
    {"const240p(10)", Float, 10},
    {"const480p(10)", Float, 5},
    {"const720p(10)", Float, 2.5},
    {"bgdist(1) x", Bottom, 0},
    {"stagevar(2)", Int, 11},
    {"stagefvar(1)", Float, 0.5},
    {"gamevar(0)", Int, 77},
    {"gamefvar(1)", Float, 2.5},
    {"cond(life > 900, 1, 2.5)", Float, 2.5},
};

// The trigger ids of a compiled text, Cond's branches left out.
std::set<int> triggerIds(const TriggerRig& rig, const char* text)
{
    Engine::MInstructionScope scope;
    std::set<int> ids;
    // A text that does not compile gives an empty set, so its trigger then shows up as not covered
    // instead of being passed over in silence.
    if (!rig.compile(text, scope))
        return ids;
    // A program of a single token is read from scope.value, a longer one from the kinds and values
    // arrays, so both places have to be searched.
    if (scope.isSingle() && scope.singleKind() == Engine::TokenTrigger)
        ids.insert(scope.value.trigger->id);
    for (int i = 0; i < scope.length; ++i) {
        if (scope.kinds[i] == Engine::TokenTrigger)
            ids.insert(scope.values[i].trigger->id);
    }
    // The scope is freed by hand. The ids were copied out as plain ints before this, so the
    // returned set does not depend on it.
    scope.destroy();
    return ids;
}

void expectValue(const Evaluated& value, const Case& c)
{
    // Any shares its value with None, the result of an evaluation that gave nothing. As an
    // expectation it therefore accepts Int, Float or Bottom, but still fails when the trigger gave
    // no value at all.
    if (c.result == Any) {
        EXPECT_NE(value.result, Any) << c.text;
        return;
    }
    // The fatal check leaves only this helper, so a wrong kind of result skips the number
    // comparison below while the caller goes on to its next case.
    ASSERT_EQ(value.result, c.result) << c.text;
    // value.i is compared for Int and value.f for Float. Bottom carries no number, so matching the
    // kind is the whole check.
    if (c.result == Int) {
        EXPECT_EQ(value.i, int(c.value)) << c.text;
    } else if (c.result == Float) {
        // Floats get a small tolerance because the table's values are decimal doubles, such as
        // 3.1415927 for pi, and the result is a float.
        EXPECT_NEAR(value.f, c.value, 1e-5) << c.text;
    }
}

// Works in two steps: each case is evaluated and compared, and the ids its text compiles to are
// collected; then the engine's own list of trigger names is walked to see that each id was met. A
// trigger added to that list without a case in the catalogue fails here by name.
TEST(PlayerTriggers, EveryCatalogueTriggerGivesItsValue)
{
    TriggerRig rig;
    std::set<int> covered;
    for (const Case& c : s_catalogue) {
        expectValue(rig.evaluate(c.text), c);
        // The text is compiled a second time, because the evaluation hands back just a result and
        // not the triggers it used.
        const std::set<int> ids = triggerIds(rig, c.text);
        covered.insert(ids.begin(), ids.end());
    }
    int count = 0;
    // The call also sets count, the length of the returned table, so it must come before the loop.
    const Engine::MTriggerName* names = Engine::triggerNames(count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(covered.count(names[i].id), 1u) << names[i].name;
    // The id variants of the names with an argument.
    for (int id : {Engine::TrigIsHelperId, Engine::TrigNumHelperId, Engine::TrigNumExplodId, Engine::TrigNumTargetId})
        EXPECT_EQ(covered.count(id), 1u) << id;
    // The log is not emptied earlier in this test, so this one search covers the evaluations of
    // the whole catalogue.
    EXPECT_EQ(rig.takeLog().find("Missing trigger code"), std::string::npos);
}

// The reads straight from the player, and from the player a redirection finds, give what the
// triggers' handlers give, warnings included, alone and inside expressions, and the
// expression's tree gives what its token program gives; so does the truth of each.
TEST(PlayerTriggers, PlayerReadsGiveWhatTheHandlersGive)
{
    TriggerRig rig;
    // The same evaluating player as the catalogue's. The results and warnings of the programs run
    // with this context are compared with those of rig.evaluate, so the two must speak for the
    // same player.
    const Engine::MInstructionScope::ExecContext context{rig.kfm, 1, Engine::MPlayer::contextWarning};
    const auto asTokens = [&rig, &context](const char* text) {
        Engine::MInstructionScope scope;
        // Starts as None, so a text that does not compile returns a result that cannot be taken
        // for a real value.
        Evaluated value{Engine::MInstructionScope::None, 0, 0.0f};
        if (!rig.compile(text, scope))
            return value;
        // Without its tree the copy has to run the token program. The tree is dropped on the copy
        // and not on scope, so scope.destroy() still finds it.
        Engine::MInstructionScope tokens = scope;
        tokens.tree = nullptr;
        value.result = tokens.execute(context, value.i, value.f, nullptr);
        scope.destroy();
        return value;
    };
    // The truth and the log it wrote, from the tree or from the tokens.
    const auto holds = [&rig, &context](const char* text, bool tokens) {
        Engine::MInstructionScope scope;
        if (!rig.compile(text, scope))
            return std::pair(false, std::string());
        // As in asTokens, the tree is removed from a copy and scope stays whole for its destroy
        // call.
        Engine::MInstructionScope program = scope;
        if (tokens)
            program.tree = nullptr;
        const bool truth = program.executeAsBool(context, nullptr);
        scope.destroy();
        // Taking the log also empties it, so the next call starts clean. The log must likewise be
        // empty before the first call, which the loop below sees to by taking the tokens' log just
        // before.
        return std::pair(truth, rig.takeLog());
    };
    // Both bindings are global to the engine. They are kept here because the loop clears them to
    // force the handlers to answer and must put the same values back.
    const Engine::TriggerRead* reads = Engine::g_stateBindings.playerReads;
    const Engine::RedirectedRead redirectedRead = Engine::g_stateBindings.redirectedRead;
    // If either binding were null already, clearing it would change nothing: the handlers would be
    // compared with themselves and the test would pass without proving anything.
    ASSERT_NE(reads, nullptr);
    ASSERT_NE(redirectedRead, nullptr);
    // The catalogue's texts come first, then texts picked for their form. With the rig's values,
    // "var(anim - 197)" reads var(3), which is 42, "var(time + 60)" asks for index 67 and is out
    // of range, and "life + 2147483647" wraps round to -2147482849.
    std::vector<std::string> texts;
    for (const Case& c : s_catalogue) {
        // Each text is evaluated several times and the results compared. Random draws anew each
        // time, so it could not match itself.
        if (std::string(c.text) != "random")
            texts.push_back(c.text);
    }
    for (const char* text : {"var(3) + 1", "var(70) = 0", "var(2.5) + 0", "fvar(2) * 2", "fvar(40) + 1",
                             "selfanimexist(199 + 1) && 1", "selfanimexist(1.5) + 0", "animelem = 9",
                             "vel x > 1 && vel y < 0", "const(size.height) + const(size.xscale)",
                             "p2stateno + p2life", "statetype != A && movetype = I", "enemy, time + 1",
                             "roundstate != 0 && gametime > 300", "time = 3 || anim = 5 || life >= 600",
                             "!animtime", "abs(vel x) < const(movement.stand.friction.threshold)",
                             "floor(vel y) + ceil(fvar(2))", "selfanimexist(anim + 3)", "var(3) <= 0",
                             "vel y = -2 && vel x >= 1", "!vel y || !ctrl",
                             // Conditions of every form: reads, their comparisons and
                             // negations, floats and bottoms among them, commands noted.
                             "!(time = 3) && !(anim != 5)", "!(vel y >= 0) || !(vel x <= 1) || !ctrl",
                             "p2life > 0 && p2stateno != 0 || life < 0", "ctrl && alive", "time <= 3 || time > 3",
                             "command = \"x\" && time >= 0", "command != \"y\" || command = \"x\"",
                             "movetype = A || statetype != C && p2statetype = S && p2movetype != H",
                             // Alone, a read with a literal argument: in range or not, read or
                             // left to the handler, int or float.
                             "var(3) = 42", "!var(3)", "fvar(2) > 1", "fvar(40) != 0", "var(-1) >= 0",
                             "selfanimexist(200) = 1", "!selfanimexist(201)", "animelemtime(2) = 1",
                             "sysvar(1) > 5", "const240p(10) > 5", "animexist(201) = 0", "numprojid(1) = 0",
                             // Redirections: found, not found, arguments out of range or not
                             // literal, and triggers the player found does not read.
                             "enemy, authorname != \"Elecbyte\"", "enemy, authorname = \"x\" || 1",
                             "enemy, name = \"ryu\"", "partner, name != \"chun\" + 1", "enemynear, life",
                             "enemynear(1), stateno", "enemynear(2), life + 1", "enemy(1), life", "enemy(-1), life",
                             "helper, time", "helper(8), time = 3", "helper(-3), time", "target(5), movetype = H",
                             "target(4), life", "target(-2), statetype = S", "partner(1), life", "root, ctrl",
                             "parent, life", "playerid(57), p2stateno", "playerid(99), life",
                             "playerid(-1), life", "enemy(var(3) - 1), life",
                             "enemy, p2name = \"kfm\"", "enemy, vel x", "enemy, var(3)", "bg(3), pos x",
                             // Comparisons of two computed operands: ints, floats, mixed and
                             // bottoms, each operator.
                             "time = anim - 2", "vel x != vel y", "life > vel y", "vel x < life",
                             "fvar(2) >= vel x", "vel y <= time", "enemy(1), life = time",
                             "vel y != enemy(1), life", "enemy(1), life > enemy(1), life",
                             // A read with one computed argument: read or left to the handler,
                             // in range or not, a float or a bottom argument.
                             "var(anim - 197)", "fvar(time - 1) > 1", "var(time + 60)", "var(vel x)",
                             "var(enemy(1), life) + 0", "selfanimexist(anim) = 1", "animelemtime(time - 1)",
                             "numprojid(time) = 0", "enemy, selfanimexist(anim)",
                             // Abs of ints, floats, bottoms and the int that has no opposite.
                             "abs(time - 5)", "abs(vel y) > 1", "abs(fvar(2))", "abs(enemy(1), life) + 0",
                             "abs(0 - 2147483647 - 1)",
                             // A read plus or minus an int literal: ints that wrap, floats.
                             "time + 3 = 5", "anim - 3", "life + 2147483647", "time - 2147483647 - 2",
                             "vel y + 1", "vel x - 1 > 0",
                             // Alone, redirections that evaluate nothing and ones that do,
                             // nested in an evaluation too.
                             "enemy, life", "enemynear(3), life", "enemy(0), name = \"kfm\"",
                             "enemy(enemynear, ctrl), life", "cond(1, enemy, life, 0)",
                             "ifelse(time, enemy(1), life, enemynear, stateno)",
                             // One read "=" to each of several literals, joined by ||: reads
                             // of the player alone (taken once), of an enemy, of a float, of
                             // the game.
                             "anim = 190 || anim = 191 || anim = 192", "time = 1 || time = 2 || time = 3 || time = 0",
                             "p2life = 0 || p2life = 1 || p2life = 1000", "vel y = -2 || vel y = 0 || vel y = 2",
                             "roundstate = 1 || roundstate = 2 || roundstate = 3",
                             // Alone, reads with computed arguments, in range or not.
                             "var(time)", "var(time - 70)", "!var(anim - 197)", "fvar(time - 1) != 0",
                             "selfanimexist(anim + 3)", "selfanimexist(vel y)"})
        texts.push_back(text);
    for (const std::string& text : texts) {
        // Empties the log so that readLog holds just the warnings of the evaluation that follows.
        rig.takeLog();
        const Evaluated read = rig.evaluate(text.c_str());
        const std::string readLog = rig.takeLog();
        // With both bindings null the same text has to be answered by the triggers' handlers.
        // Nothing may leave the function before they are put back, or later tests in the process
        // would run without the player reads; this is why the checks in this loop are not fatal
        // ones.
        Engine::g_stateBindings.playerReads = nullptr;
        Engine::g_stateBindings.redirectedRead = nullptr;
        const Evaluated handled = rig.evaluate(text.c_str());
        const std::string handledLog = rig.takeLog();
        Engine::g_stateBindings.playerReads = reads;
        Engine::g_stateBindings.redirectedRead = redirectedRead;
        // The bindings are back in place here, so this run differs from the first one in using the
        // tokens instead of the tree.
        const Evaluated tokens = asTokens(text.c_str());
        const std::string tokensLog = rig.takeLog();
        // Both other routes are measured against the first, so a failure tells that one of them
        // disagrees with the direct read, not which of the two it was.
        for (const auto& [other, otherLog] : {std::pair(handled, handledLog), std::pair(tokens, tokensLog)}) {
            EXPECT_EQ(read.result, other.result) << text;
            // The int and the float are both compared whatever the kind of result, so the field
            // that is not in use has to agree as well.
            EXPECT_EQ(read.i, other.i) << text;
            // Compares the bits and not the numbers: a NaN then equals the same NaN, while 0 and
            // -0 count as different, which == would get the other way round.
            EXPECT_EQ(std::memcmp(&read.f, &other.f, sizeof(float)), 0) << text;
            // The whole logs must be equal, so a warning that is missing, doubled, reworded or in
            // another order fails even when the value is right.
            EXPECT_EQ(readLog, otherLog) << text;
        }
        // A program that gives no value has no truth: it ends the emulation.
        if (read.result == Engine::MInstructionScope::None)
            continue;
        // The truth goes through executeAsBool and not execute, so equal values above do not prove
        // equal truths. The same three routes are run again: reads, handlers and tokens.
        const auto readTruth = holds(text.c_str(), false);
        Engine::g_stateBindings.playerReads = nullptr;
        Engine::g_stateBindings.redirectedRead = nullptr;
        const auto handledTruth = holds(text.c_str(), false);
        Engine::g_stateBindings.playerReads = reads;
        Engine::g_stateBindings.redirectedRead = redirectedRead;
        // Each side is a pair of the truth and its log, so one comparison checks both.
        EXPECT_EQ(readTruth, handledTruth) << text;
        EXPECT_EQ(readTruth, holds(text.c_str(), true)) << text;
    }
}

// A condition trusts a read without arguments to give a value, with no way back to the
// handler: every such read of the catalogue gives one.
TEST(PlayerTriggers, ReadsWithoutArgumentsAlwaysGiveAValue)
{
    TriggerRig rig;
    const Engine::TriggerRead* reads = Engine::g_stateBindings.playerReads;
    ASSERT_NE(reads, nullptr);
    // Holds the ids whose read was really called. The last loop compares it with the table of
    // reads, so a trigger the catalogue does not reach is not passed over.
    std::set<int> checked;
    for (const Case& c : s_catalogue) {
        Engine::MInstructionScope scope;
        if (!rig.compile(c.text, scope))
            continue;
        // These pointers come from the compiled scope, so they are used up before scope.destroy()
        // at the end of the round.
        std::vector<const Engine::MTrigger*> triggers;
        if (scope.isSingle() && scope.singleKind() == Engine::TokenTrigger)
            triggers.push_back(scope.value.trigger);
        for (int i = 0; i < scope.length; ++i) {
            if (scope.kinds[i] == Engine::TokenTrigger)
                triggers.push_back(scope.values[i].trigger);
        }
        for (const Engine::MTrigger* record : triggers) {
            const Engine::MTrigger& trigger = *record;
            // The table is indexed by trigger id, and a null entry means that this trigger has no
            // direct read. Redirected triggers are skipped because the read is called on kfm
            // itself, and triggers with arguments because none are prepared here.
            const Engine::TriggerRead read = reads[trigger.id];
            if (!read || trigger.redirection != Engine::RedirNone || Engine::MTrigger::argumentCount(trigger.id) != 0)
                continue;
            // The read is called directly and not through an evaluation, where a handler could
            // step in and hide that the read gave nothing.
            EXPECT_NE(read(trigger, rig.kfm, nullptr).result, Engine::MInstructionScope::None) << c.text;
            checked.insert(trigger.id);
        }
        scope.destroy();
    }
    // Drops the warnings the direct calls may have written, as this test looks only at results.
    rig.takeLog();
    // Goes over the whole table, so a new read without arguments fails here until the catalogue
    // has a text that uses it.
    for (int id = 0; id < Engine::TriggerIdCount; ++id) {
        if (reads[id] && Engine::MTrigger::argumentCount(id) == 0) {
            EXPECT_EQ(checked.count(id), 1u) << id;
        }
    }
}

// An evaluation with the warning it writes, or none.
struct Warned
{
    const char* text;
    Result result;
    // Compared with value.i in each case, Bottom included, so the Bottom rows must carry 0.
    int value;
    // A piece of the expected message, enough to find it in the log. Null states that the
    // evaluation must write no warning.
    const char* warning;
};

// Taking the array by reference lets the compiler work out N, so the tables need neither a count
// nor an end mark.
template <std::size_t N>
void expectWarnings(const TriggerRig& rig, const Warned (&cases)[N])
{
    for (const Warned& c : cases) {
        // A warning left by the case before could otherwise satisfy or spoil this one.
        rig.takeLog();
        const Evaluated value = rig.evaluate(c.text);
        // Unlike in expectValue, the loop is inside this helper, so a wrong kind of result also
        // ends the checking of the remaining rows.
        ASSERT_EQ(value.result, c.result) << c.text;
        EXPECT_EQ(value.i, c.value) << c.text;
        const std::string log = rig.takeLog();
        if (c.warning) {
            EXPECT_NE(log.find(c.warning), std::string::npos) << c.text << ": " << log;
        } else {
            // Searches for the word "Warning" and not for an empty log, so other messages do not
            // fail the case.
            EXPECT_EQ(log.find("Warning"), std::string::npos) << c.text << ": " << log;
        }
    }
}

TEST(PlayerTriggers, RedirectionsFindTheirPlayersOrSayWhyNot)
{
    TriggerRig rig;
    // An unknown number gives Bottom with a warning: "enemy(1)" asks for a second enemy, as
    // counting starts at 0. A negative number for a helper, target, enemy or partner warns but
    // reads the player that no number would give, so "helper(-3), time" is 3 like "helper, time".
    // A negative playerid has no such fallback and gives Bottom. In "enemy, cond(1, id, 0)" the
    // branch is evaluated for the enemy too, hence 57.
    const Warned cases[] = {
        {"helper, time", Int, 3, nullptr},
        {"helper(7), id", Int, 60, nullptr},
        {"helper(8), time", Bottom, 0, "has no helper 8"},
        {"helper(-3), time", Int, 3, "Illegal helper ID in retargeted trigger"},
        {"target, stateno", Int, 5000, nullptr},
        {"target(5), life", Int, 600, nullptr},
        {"target(4), life", Bottom, 0, "has no target with hit ID 4"},
        {"target(-2), life", Int, 600, "Illegal target ID in retargeted trigger"},
        {"enemy, name = \"ryu\"", Int, 1, nullptr},
        {"enemy(1), life", Bottom, 0, "has no 1-th enemy"},
        {"enemy(-1), life", Int, 600, "Illegal enemy number in retargeted trigger"},
        {"enemynear, life", Int, 600, nullptr},
        {"enemynear(-1), life", Int, 600, "Illegal enemy near number in retargeted trigger"},
        {"enemynear(2), life", Bottom, 0, "has no 2-th nearest enemy"},
        {"partner, name = \"chun\"", Int, 1, nullptr},
        {"partner(1), life", Bottom, 0, "has no 1-th partner"},
        {"partner(-1), id", Int, 58, "Illegal partner number in retargeted trigger"},
        {"parent, life", Bottom, 0, "has no parent"},
        {"root, life", Bottom, 0, "has no root"},
        {"playerid(57), life", Int, 600, nullptr},
        {"playerid(99), life", Bottom, 0, "tried to access non-existent player with ID 99"},
        {"playerid(-1), life", Bottom, 0, "Illegal player ID in retargeted trigger"},
        {"bg(3), pos x", Bottom, 0, "tried to access non-existent BG with ID 3"},
        // A failed redirection still takes its trigger's arguments off the stack.
        {"helper(9), ifelse(1, 2, 3) = 0", Int, 1, "has no helper 9"},
        {"enemy, ifelse(1, 2, 3)", Int, 2, nullptr},
        {"enemy, cond(1, id, 0)", Int, 57, nullptr},
    };
    expectWarnings(rig, cases);
}

// The catalogue shows parentdist and rootdist giving Bottom for kfm, who has neither parent nor
// root. Evaluated by the helper they give numbers, and both redirections lead to kfm: life 800 and
// id 56.
TEST(PlayerTriggers, HelpersReachTheirParentAndRoot)
{
    TriggerRig rig;
    EXPECT_EQ(rig.evaluate("parent, life", rig.helper).i, 800);
    EXPECT_EQ(rig.evaluate("root, id", rig.helper).i, 56);
    EXPECT_FLOAT_EQ(rig.evaluate("parentdist x", rig.helper).f, -20);
    EXPECT_FLOAT_EQ(rig.evaluate("rootdist y", rig.helper).f, -10);
    EXPECT_EQ(rig.evaluate("ishelper(7)", rig.helper).i, 1);
    // Empties the log so that the warning searched for below can only come from the evaluation
    // after the id is changed.
    rig.takeLog();
    // A parent that changed its id since is still read, with a warning.
    rig.helper->parentId = 99;
    EXPECT_EQ(rig.evaluate("parent, life", rig.helper).i, 800);
    EXPECT_NE(rig.takeLog().find("Parent in retargeted trigger has been destroyed"), std::string::npos);
    // The distance is stricter than the redirection: with the ids no longer matching it gives
    // Bottom, although "parent, life" still gave 800.
    EXPECT_EQ(rig.evaluate("parentdist x", rig.helper).result, Bottom);
}

TEST(PlayerTriggers, ArgumentsOutOfRangeWarnAndGiveBottom)
{
    TriggerRig rig;
    // A Bottom operand is not treated alike everywhere: "var(60) = 0" gives 1, but the range test
    // "var(60) = [0, 5]" stays Bottom. A float index is cut and not refused, so "var(3.7)" reads
    // var(3), which is 42. An argument that is Bottom itself makes animelemtime Bottom, while a
    // missing element such as 4 gives Bottom without a warning. The last row shows that the
    // message names the player found, not the one evaluating.
    const Warned cases[] = {
        {"var(60)", Bottom, 0, "var index out of range"},
        {"var(60) = 0", Int, 1, "var index out of range"},
        {"var(60) = [0, 5]", Bottom, 0, "var index out of range"},
        {"fvar(-1)", Bottom, 0, "fvar index out of range"},
        {"sysvar(5)", Bottom, 0, "sysvar index out of range"},
        {"sysfvar(5)", Bottom, 0, "sysfvar index out of range"},
        {"stagevar(60)", Bottom, 0, "var index out of range"},
        {"gamefvar(2)", Bottom, 0, "fvar index out of range"},
        {"var(3.7)", Int, 42, "trigger arg truncated to int"},
        {"numtarget(-2)", Int, 1, "illegal target ID for numtarget"},
        {"animelemtime(var(60))", Bottom, 0, "var index out of range"},
        {"animelemtime(4)", Bottom, 0, nullptr},
        {"animelemno(-6)", Bottom, 0, nullptr},
        {"enemy, var(60)", Bottom, 0, "in redirected trigger from player ryu (57)"},
    };
    expectWarnings(rig, cases);
}

TEST(PlayerTriggers, AssignmentsWriteThePlayerAndTheGame)
{
    TriggerRig rig;
    // An assignment is an expression too and gives the value it wrote; the next line looks into
    // the player to see that it was stored.
    EXPECT_EQ(rig.evaluate("var(10) := 5").i, 5);
    EXPECT_EQ(int(rig.kfm->var[10]), 5);
    rig.evaluate("fvar(39) := 0.25");
    EXPECT_FLOAT_EQ(rig.kfm->fvar[39], 0.25f);
    // Stage and game variables are not fields of the player, so they are checked by reading them
    // back in a separate evaluation. Index 59 is the last one, as 60 is out of range.
    rig.evaluate("stagevar(59) := 8");
    EXPECT_EQ(rig.evaluate("stagevar(59)").i, 8);
    rig.evaluate("gamevar(3) := 4");
    EXPECT_EQ(rig.evaluate("gamevar(3)").i, 4);
    // A redirected read leaves the assignment with the evaluating player.
    rig.evaluate("var(11) := enemy, life");
    // 600 is ryu's life, stored in kfm's variable. The check of ryu's own var[11] shows that the
    // redirection did not carry over to the target of the assignment.
    EXPECT_EQ(int(rig.kfm->var[11]), 600);
    EXPECT_EQ(int(rig.ryu->var[11]), 0);
}

TEST(PlayerTriggers, RandomStaysBelowAThousand)
{
    TriggerRig rig;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // Evaluated anew in each round, since the point is the spread of the draws. The fatal
        // checks stop at the first bad one, so one fault is not reported 200 times.
        const Evaluated value = rig.evaluate("random");
        ASSERT_EQ(value.result, Int);
        ASSERT_GE(value.i, 0);
        ASSERT_LT(value.i, 1000);
        seen.insert(value.i);
    }
    // 200 even draws out of 1000 values give about 181 different ones on average, so 150 leaves
    // room for chance and still catches a generator that repeats itself.
    EXPECT_GT(seen.size(), 150u);
}

TEST(PlayerTriggers, GameTypeOneGivesBottomForPlayerTriggers)
{
    TriggerRig rig;
    // The game type belongs to the global system, so the old value is kept and put back. The
    // checks in between are not fatal, so the line that restores it is reached even when one
    // fails.
    const int previous = Engine::g_system->gameType;
    Engine::g_system->gameType = 1;
    EXPECT_EQ(rig.evaluate("life").result, Bottom);
    const Evaluated sum = rig.evaluate("life + var(3) = 0");
    // Both reads give Bottom, so the sum is Bottom as well, and comparing that with 0 gives the
    // int 1, as in the "var(60) = 0" case.
    EXPECT_EQ(sum.result, Int);
    EXPECT_EQ(sum.i, 1);
    Engine::g_system->gameType = previous;
    // The same text gives kfm's life again once the type is back, so the Bottom above came from
    // the game type and not from the rig.
    EXPECT_EQ(rig.evaluate("life").i, 800);
}

TEST(PlayerTriggers, BackgroundControllersReadPlayersOnlyById)
{
    TriggerRig rig;
    Engine::MBGCtrl controller;
    // The name is set because the warning checked at the end of the test contains it.
    controller.name = "spin";
    // The evaluator is now the controller, with 0 where a player's context has 1 and with the
    // background's own warning function. It keeps the controller's address, so the controller must
    // outlive the evaluations.
    const Engine::MInstructionScope::ExecContext context{&controller, 0, Engine::bgWarning};
    // Time belongs to a player and the controller is none, so there is nothing to read it from.
    EXPECT_EQ(rig.evaluate("time", context).result, Bottom);
    EXPECT_EQ(rig.evaluate("playerid(57), life", context).i, 600);
    // The name triggers still answer without an evaluating player, and so do the game's time and
    // the stage's variables below.
    EXPECT_EQ(rig.evaluate("name = \"kfm\"", context).i, 1);
    EXPECT_EQ(rig.evaluate("p2name = \"ryu\"", context).i, 1);
    EXPECT_EQ(rig.evaluate("p3name = \"chun\"", context).i, 1);
    EXPECT_EQ(rig.evaluate("gametime", context).i, 321);
    EXPECT_EQ(rig.evaluate("stagevar(2)", context).i, 11);
    // Drops what the evaluations so far wrote, so the two searches below concern just the two
    // redirections that fail.
    rig.takeLog();
    EXPECT_EQ(rig.evaluate("enemy, life", context).result, Bottom);
    EXPECT_EQ(rig.evaluate("playerid(98), life", context).result, Bottom);
    const std::string log = rig.takeLog();
    EXPECT_NE(log.find("BGCtrl spin: tried to access non-existent player with ID 98"), std::string::npos) << log;
    // The two failures differ: a player id that does not exist is reported with the controller's
    // name, while the enemy redirection gives Bottom without a word in the log.
    EXPECT_EQ(log.find("enemy"), std::string::npos) << log;
}

} // namespace
