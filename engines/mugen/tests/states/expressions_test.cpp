// The expression compiler and evaluator: operators, precedence, intervals, assignments,
// integer traps and the critical paths of malformed programs.
#include "states/statetestsupport.h"

#include "engine/states/expressioncompiler.h"
#include "engine/states/mexpressiontree.h"
#include "engine/states/mlineinfo.h"
#include "engine/states/mstack.h"
#include "engine/support/criticalerror.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::MInstructionScope;
using StateTest::Capture;
using StateTest::evaluate;

// One expression with the int it must give. The optional warning decides how strictly the captured
// warnings are checked.
struct IntCase
{
    const char* text;
    int value;
    // Null demands that the run gives no warning at all, while a text demands exactly one warning
    // with that wording.
    const char* warning;
};

// Compiles and runs each text through evaluate and checks the result kind before the value, so a
// float that happens to equal the int still fails.
TEST(Expressions, IntResultsWithTheirWarnings)
{
    // Some rows fix a choice between plausible readings. "2 ** 3 ** 2" groups from the left, (2 **
    // 3) ** 2 = 64, where the other grouping would give 512. Division truncates toward zero, so -7
    // / 2 is -3 and -7 % 3 is -1. Sums and products wrap at 32 bits, so 65536 * 65536 is 0, but
    // powers clamp to INT_MAX. Dividing INT_MIN by -1 has to yield a value, since the plain C++
    // division is undefined there. An ignored assignment still gives its value: var(70) := 1 is 1.
    const IntCase cases[] = {
        {"1 + 2 * 3", 7, nullptr},
        {"2 ** 3 ** 2", 64, nullptr},
        {"10 ** 10", 2147483647, "int exponentiation clamped to INT_MAX"},
        {"2 ** 31", 2147483647, "int exponentiation clamped to INT_MAX"},
        {"0 ** 0", 1, nullptr},
        {"3-5", -2, nullptr},
        // Leading zeros are decimal, as a helper number like 009 is written.
        {"009 + 010", 19, nullptr},
        {"3 - -5", 8, nullptr},
        {"- 5", -5, nullptr},
        {"7 / 2", 3, nullptr},
        {"-7 / 2", -3, nullptr},
        {"-7 % 3", -1, nullptr},
        {"1 && 0.5", 1, nullptr},
        {"!0.0", 1, nullptr},
        {"1 ^^ 1", 0, nullptr},
        {"2147483647 + 1", INT_MIN, nullptr},
        {"-2147483647 - 2", INT_MAX, nullptr},
        {"65536 * 65536", 0, nullptr},
        {"(-2147483647 - 1) / -1", INT_MIN, nullptr},
        {"(-2147483647 - 1) % -1", 0, nullptr},
        {"3 = [1, 5]", 1, nullptr},
        {"5 = [1, 5)", 0, nullptr},
        {"1 != (1, 5]", 1, nullptr},
        {"2.5 = (2, 3)", 1, nullptr},
        {"1 = 1 && 2 > 1 || 0", 1, nullptr},
        {"6 & 3 | 8", 10, nullptr},
        {"~0", -1, nullptr},
        {"var(1) := 2 + 3", 5, nullptr},
        {"var(3) := 2.7", 2, "Float truncated to int in var assignment"},
        {"var(70) := 1", 1, "Assignment to illegal variable ignored"},
        {"floor(2.5)", 2, nullptr},
        {"ceil(2.5)", 3, nullptr},
        {"floor(-2.5)", -3, nullptr},
        {"floor(3000000000.0)", INT_MAX, "Floor() result clamped to INT_MAX"},
        {"ceil(-3000000000.0)", INT_MIN, "Ceil() result clamped to INT_MIN"},
        {"abs(-2147483647 - 1)", INT_MIN, nullptr},
        {"ifelse(1, 2, 3)", 2, nullptr},
        {"cond(0, 2, 3)", 3, nullptr},
    };
    for (const IntCase& c : cases) {
        // A new capture for each case keeps one text's warnings out of the next one's count.
        Capture capture;
        const StateTest::Value value = evaluate(c.text, capture);
        EXPECT_EQ(value.result, MInstructionScope::Int) << c.text;
        EXPECT_EQ(value.i, c.value) << c.text;
        if (c.warning) {
            // ASSERT leaves the test here on a wrong count, which keeps the index below within the
            // list.
            ASSERT_EQ(capture.warnings.size(), 1u) << c.text;
            EXPECT_EQ(capture.warnings[0], c.warning) << c.text;
        } else {
            // The streamed message is evaluated just when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(capture.warnings.empty()) << c.text << ": " << capture.warnings.front();
        }
    }
}

// Covers results that are not ints: floats, and Bottom, the result of an operation that has no
// value.
TEST(Expressions, FloatResultsAndBottoms)
{
    struct Case
    {
        const char* text;
        MInstructionScope::Result result;
        // Compared for Float results alone; a Bottom row carries 0 here and is checked through the
        // int output instead.
        float value;
        const char* warning;
    };
    // Two int operands can give a float: 3 ** -1 is 0.33333334. In log the base comes first, so
    // log(2, 8) is 3. Bottom passes through an enclosing operator: (5 / 0) = [0, 5] is Bottom, not
    // false, and reports the division. Warnings are compared letter for letter, so these texts
    // must follow the evaluator's own spelling.
    const Case cases[] = {
        {"3 ** -1", MInstructionScope::Float, 0.33333334f, nullptr},
        {"1.5 * 2", MInstructionScope::Float, 3.0f, nullptr},
        {"log(2, 8)", MInstructionScope::Float, 3.0f, nullptr},
        {"-.5", MInstructionScope::Float, -0.5f, nullptr},
        {"5 / 0", MInstructionScope::Bottom, 0.0f, "Divison by zero"},
        {"5 % 0", MInstructionScope::Bottom, 0.0f, "Divison by zero"},
        {"5.0 / 0", MInstructionScope::Bottom, 0.0f, "Divison by zero"},
        {"(5 / 0) = [0, 5]", MInstructionScope::Bottom, 0.0f, "Divison by zero"},
        {"log(1, 8)", MInstructionScope::Bottom, 0.0f, "took log with non-positive base or argument."},
        {"asin(2)", MInstructionScope::Bottom, 0.0f, "asin argument out of range"},
        {"(-1.0) ** 0.5", MInstructionScope::Bottom, 0.0f, "Invalid exponentiation"},
    };
    for (const Case& c : cases) {
        Capture capture;
        const StateTest::Value value = evaluate(c.text, capture);
        EXPECT_EQ(value.result, c.result) << c.text;
        if (c.result == MInstructionScope::Float) {
            EXPECT_FLOAT_EQ(value.f, c.value) << c.text;
        } else {
            // A Bottom result must still leave 0 in the int output, so a caller that reads the
            // number without the result kind gets 0.
            EXPECT_EQ(value.i, 0) << c.text;
        }
        // Looser than the int test: the first warning must match, but later ones are accepted, and
        // a row with null does not check for silence.
        if (c.warning) {
            ASSERT_FALSE(capture.warnings.empty()) << c.text;
            EXPECT_EQ(capture.warnings[0], c.warning) << c.text;
        }
    }
}

// Looks at what reached the context rather than at the value an assignment returns, because an
// ignored assignment returns its value too.
TEST(Expressions, AssignmentsReachTheirStorageOnlyInRange)
{
    // The five evaluations share this capture, so its assignments add up: var(2), fvar(1) and
    // gamevar(19) are stored, while var(60) and gamevar(20) lie outside their ranges, which makes
    // three.
    Capture capture;
    evaluate("var(2) := 7", capture);
    evaluate("fvar(1) := 2", capture);
    evaluate("var(60) := 1", capture);
    evaluate("gamevar(19) := 4", capture, 0xE0000100u);
    evaluate("gamevar(20) := 4", capture, 0xE0000100u);
    // The count has to be checked before the lookups below, because operator[] on a map inserts a
    // missing key and would change the size.
    EXPECT_EQ(capture.assigned.size(), 3u);
    EXPECT_EQ((capture.assigned[{Engine::OpAssignVar, 2}]), 7);
    EXPECT_EQ((capture.assigned[{Engine::OpAssignGameVar, 19}]), 4);
    // A background controller has no player variables, but the stage's.
    Capture background;
    // The last argument, false, evaluates without a player. The assignment to var then gives
    // Bottom and stores nothing, so the single entry counted below is the stagevar's.
    EXPECT_EQ(evaluate("var(3) := 1", background, 0x01000000u, false).result, MInstructionScope::Bottom);
    EXPECT_EQ(evaluate("stagevar(3) := 1", background, 0xE0000100u, false).i, 1);
    EXPECT_EQ(background.assigned.size(), 1u);
}

// Each text must be refused with return value 0 and must leave the caller's scope as it was
// before.
TEST(Expressions, CompileFailures)
{
    struct Case
    {
        const char* text;
        unsigned version;
        // Null means the message is not checked for that text, only the refusal.
        const char* lastError;
    };
    // Several rows are refused for their place or version, not their operators. An assignment may
    // not follow "1 +". A shift is refused at this version but compiles at 0xE0000100. An interval
    // comparison may not be followed directly by "&&", though the same text compiles once the
    // comparison stands in parentheses, as the next test shows.
    const Case cases[] = {
        {"", 0x01000000u, nullptr},
        {"1 + var(1) := 2", 0x01000000u, nullptr},
        {"parent, var(1) := 2", 0x01000000u, nullptr},
        {"1 << 2", 0x01000000u, nullptr},
        {"var(1) = [1, 5] && 1", 0x01000000u, nullptr},
        {"[1, 5]", 0x01000000u, nullptr},
        {"3 (4)", 0x01000000u, nullptr},
        {"1 +", 0x01000000u, "Malformed expression encountered: 1 +"},
        {"3 4", 0x01000000u, nullptr},
        {"a$b", 0x01000000u, nullptr},
        {"1 : 2", 0x01000000u, nullptr},
        // No exponent notation: the number ends at its digits, and "e3" is no trigger.
        {"1.5e3", 0x01000000u, "Died parsing 1.5e3"},
    };
    for (const Case& c : cases) {
        Capture capture;
        StateTest::Context info(c.version);
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        // The message buffer is global and outlives a case, so it is cleared to keep an earlier
        // failure's text from satisfying the check below.
        Engine::g_lastError[0] = 0;
        EXPECT_EQ(Engine::parseExpressionScope(&info, c.text, scope, nullptr, Engine::ExpressionAny), 0) << c.text;
        if (c.lastError) {
            EXPECT_STREQ(Engine::g_lastError, c.lastError) << c.text;
        }
        // The length must still be -1: a failed compile may not leave a partly built program that
        // the caller would have to destroy.
        EXPECT_EQ(scope.length, -1) << c.text;
    }
}

// The counterpart of the failures above. The texts also cover leading spaces, mixed case in
// trigger names and a parenthesized interval comparison joined by "&&".
TEST(Expressions, CompilesWhatTheLanguageAllows)
{
    const char* texts[] = {"var(1) = [1, 5]", "(var(1) = [1, 5]) && 1", "var(1) := 2 + 3", "time = 0 || !ctrl",
                           "  StateNo = 200 && Time >= 3", "IfElse(var(1), 2.0, -3)"};
    for (const char* text : texts) {
        Capture capture;
        StateTest::Context info;
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        EXPECT_EQ(Engine::parseExpressionScope(&info, text, scope, nullptr, Engine::ExpressionAny), 1) << text;
        // The caller owns a compiled scope and has to release it; the parser hands it over on
        // success.
        scope.destroy();
    }
}

// The grouping differs from C++: 1 << 2 | 1 is read as 1 << (2 | 1) = 1 << 3 = 8, where C++ would
// give 5. A right shift keeps the sign, so -8 >> 1 is -4. The shift count is taken modulo 32, so 1
// << 33 is 1 << 1 = 2.
TEST(Expressions, ShiftsBindLooserThanOrForVelCharacters)
{
    Capture capture;
    EXPECT_EQ(evaluate("1 << 2 | 1", capture, 0xE0000100u).i, 8);
    EXPECT_EQ(evaluate("-8 >> 1", capture, 0xE0000100u).i, -4);
    EXPECT_EQ(evaluate("1 << 33", capture, 0xE0000100u).i, 2);
}

// The requested type is handled at compile time and in one direction: a float literal is refused
// where an int is wanted, but an int literal is turned into a float where a float is wanted.
TEST(Expressions, RequestedTypesOfALiteral)
{
    Capture capture;
    StateTest::Context info;
    MInstructionScope scope = MInstructionScope::ofInt(-1);
    EXPECT_EQ(Engine::parseExpressionScope(&info, "2.5", scope, nullptr, Engine::ExpressionInt), 0);
    EXPECT_STREQ(Engine::g_lastError, "Expected int value and read float.");
    ASSERT_EQ(Engine::parseExpressionScope(&info, "5", scope, nullptr, Engine::ExpressionFloat), 1);
    EXPECT_EQ(scope.singleKind(), Engine::TokenFloat);
    EXPECT_FLOAT_EQ(scope.value.f, 5.0f);
    // A null text counts as success and leaves the scope alone, so a value set beforehand, here
    // 5.0, survives as the default.
    EXPECT_EQ(Engine::parseExpressionScope(&info, nullptr, scope, nullptr, Engine::ExpressionAny), 1);
    EXPECT_FLOAT_EQ(scope.value.f, 5.0f);
    // After three calls the counter stands at 1, so neither the refused text nor the null one may
    // add to the count of the literal that compiled.
    EXPECT_EQ(info.compiledExpressions, 1u);
}

// The format has one letter for each scope that follows, and the return value is the number of
// expressions read.
TEST(Expressions, ListsOfExpressions)
{
    Capture capture;
    StateTest::Context info;
    MInstructionScope a = MInstructionScope::ofInt(-1);
    MInstructionScope b = MInstructionScope::ofInt(-1);
    EXPECT_EQ(Engine::parseExpressionScopes(&info, "3, 4", "ii", nullptr, &a, &b), 2);
    EXPECT_EQ(a.value.i, 3);
    EXPECT_EQ(b.value.i, 4);
    // Without a comma between the values the whole list is refused with 0, and the earlier value 3
    // in the first scope must not be overwritten by the 5.
    EXPECT_EQ(Engine::parseExpressionScopes(&info, "5 6", "ii", nullptr, &a, &b), 0);
    EXPECT_EQ(a.value.i, 3);
    const char* end = nullptr;
    const char* text = "1.5, 2, 7";
    // With ":," at the end of the format, parsing stops after two values and leaves end on the
    // comma behind the 2, index 6 of the text, so the caller can go on from there with ", 7".
    EXPECT_EQ(Engine::parseExpressionScopes(&info, text, "ff:,", &end, &a, &b), 2);
    EXPECT_EQ(end, text + 6);
    a.destroy();
    b.destroy();
}

// Scaling works on both shapes of a scope: a literal is changed in place, and a program gets a
// constant and an operator appended.
TEST(Expressions, HalvingAndScalingRewriteThePrograms)
{
    Capture capture;
    StateTest::Context info;
    MInstructionScope scope = MInstructionScope::ofInt(-3);
    Engine::divideScopeBy2(scope);
    // Halving a literal truncates toward zero: -3 becomes -1, where an arithmetic shift would give
    // -2.
    EXPECT_EQ(scope.value.i, -1);
    ASSERT_EQ(Engine::parseExpressionScope(&info, "pi", scope, nullptr, Engine::ExpressionAny), 1);
    Engine::divideScopeBy2(scope);
    // Reading pi is one token, and halving adds the divisor and the division. The scaling below
    // adds two more, giving 5, and the program then computes pi / 2 * 4 = pi * 2.
    EXPECT_EQ(scope.length, 3);
    EXPECT_FLOAT_EQ(scope.executeAsFloat(capture.context(), nullptr), 3.1415927f / 2);
    Engine::multiplyScopeByReal(scope, 4.0f);
    EXPECT_EQ(scope.length, 5);
    EXPECT_FLOAT_EQ(scope.executeAsFloat(capture.context(), nullptr), 3.1415927f * 2);
    MInstructionScope copy;
    // The clone must hold storage of its own: it is run after the scope it came from is destroyed.
    Engine::cloneInstructionScope(copy, scope);
    scope.destroy();
    // Destroying a scope a second time must do nothing, so a caller may release it again without
    // tracking its state.
    scope.destroy();
    EXPECT_FLOAT_EQ(copy.executeAsFloat(capture.context(), nullptr), 3.1415927f * 2);
    copy.destroy();
}

// A token program runs through its tree; without the tree it runs token by token, and both
// give the same value, result, warnings and assignments, failures included.
TEST(Expressions, TreesRunAsTheirTokens)
{
    // The texts mix int and float operands, failing operands inside larger expressions,
    // assignments within ifelse and cond, and type mismatches that end the run, since these are
    // places where two evaluators could drift apart.
    const char* const texts[] = {
        "1 + 2 * 3", "2.5 * 2 - 1", "1 < 1.5 && 2 >= 2", "!2.0 || ~1", "-(1.5) + -(2)", "7 / 0", "7.0 % 0.0",
        "(7 / 0) = 0", "(7 / 0) = [0, 1]", "(7 / 0) != (0, 1]", "2.5 = [2, 3)", "2 ** -1", "10 ** 10", "(-1.0) ** 0.5",
        "var(1) := 2.7", "fvar(2) := 3", "var(70) := 1 + 1", "ifelse(1.5, var(1) := 4, 2 + 0.5)",
        "cond(0, var(2) := 1, 3 * 2) - 1", "abs(-3) + floor(2.5) * log(2, 8)", "1 << 40 | 3 ^ 1", "7 & 2.0",
        "1 + cond(1, 7 & 2.0, 0)", "2.5 = 2", "2.5 > 2 || 0", "(7 / 0) + 1", "(7 / 0) && 1", "1 && 2.5",
        "0.0 || 0", "abs(-2.5) < 3", "abs(-7) * 2", "floor(7 / 0)", "ceil(2147483648.0)", "floor(-2147483904.0)",
        "floor(-1.5) + ceil(1.5)", "ln(0) + 1", "asin(2)", "sin(0) + cos(0) + tan(0) + exp(0) + atan(0)",
        "acos(1) = 0", "2.0 % 0 = 1", "!(7 / 0)", "!0.5 + !0", "(7 / 0) < 0.5", "1.0 >= (7 / 0)", "2.5 != 2.5",
        "2 <= 2.0 && 3 > 2.5", "0.5 = 0 || 0.5 != 0", "1.5 & 1 = 1",
    };
    for (const char* text : texts) {
        StateTest::Context info(0xE0000100u);
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        ASSERT_EQ(Engine::parseExpressionScope(&info, text, scope, nullptr, Engine::ExpressionAny), 1) << text;
        ASSERT_NE(scope.tree, nullptr) << text;
        // A plain copy, not one made by cloneInstructionScope, with just the tree taken away. For
        // that reason only scope is destroyed at the end of the loop.
        MInstructionScope tokens = scope;
        tokens.tree = nullptr;
        // What one run leaves behind. Both runs start from equal defaults, so an output that
        // neither form writes compares equal.
        struct Run
        {
            MInstructionScope::Result result = MInstructionScope::None;
            int i = 0;
            float f = 0.0f;
            bool failed = false;
            std::vector<std::string> warnings;
            std::map<std::pair<int, int>, int> assigned;
        } runs[2];
        // Form 0 runs the tree and form 1 the tokens. Each has its own capture, so the assignments
        // and warnings of the first cannot show up in the second.
        for (int form = 0; form < 2; ++form) {
            Capture capture;
            Run& run = runs[form];
            try {
                run.result = (form == 0 ? scope : tokens).execute(capture.context(), run.i, run.f, nullptr);
                // A run that completes must leave the shared stack empty, for which top() is -1. A
                // run that throws skips this check.
                EXPECT_EQ(Engine::s_stack.top(), -1) << text;
            } catch (const char*) {
                // Some texts, such as "7 & 2.0", end the run by throwing. That is a valid outcome
                // here as long as both forms do it.
                run.failed = true;
            }
            run.warnings = capture.warnings;
            run.assigned = capture.assigned;
        }
        EXPECT_EQ(runs[0].failed, runs[1].failed) << text;
        EXPECT_EQ(runs[0].result, runs[1].result) << text;
        EXPECT_EQ(runs[0].i, runs[1].i) << text;
        // The bytes are compared instead of the values, so 0.0 and -0.0 count as different and a
        // NaN equals an identical NaN.
        EXPECT_EQ(std::memcmp(&runs[0].f, &runs[1].f, sizeof(float)), 0) << text;
        EXPECT_EQ(runs[0].warnings, runs[1].warnings) << text;
        EXPECT_EQ(runs[0].assigned, runs[1].assigned) << text;
        scope.destroy();
    }
}

// Reads compared with int literals, their truths and their negations, joined by && and ||
// without an || under an &&, are conditions, which the evaluator takes in one step, and so
// is one such read with an int literal argument alone; every other program keeps only its
// tree.
TEST(Expressions, TreesKnowTheirConditions)
{
    // The number is the count of terms, or 0 for a program that is no condition. An "&&" under an
    // "||" is allowed, so "time = 1 && ctrl || anim = 5 && !alive" has 4, but an "||" under an
    // "&&" gives 0. A read with an argument counts only when it stands alone: var(3) = 0 has 1
    // term, and joined with time = 0 the whole has 0. That argument may also be a float literal or
    // a plain read, as in var(2.5) and var(time).
    const std::pair<const char*, int> cases[] = {
        {"time = 0", 1},
        {"!animtime", 1},
        {"!(stateno != 200)", 1},
        {"time = 0 && statetype = S", 2},
        {"vel y > 0 || !ctrl", 2},
        {"anim = 190 || anim = 191 || anim = 192", 3},
        {"time = 1 && ctrl || anim = 5 && !alive", 4},
        {"time = 0 && (anim = 1 || anim = 2)", 0},
        {"!(time = 0 && ctrl)", 0},
        {"var(3) = 0", 1},
        {"!fvar(2)", 1},
        {"selfanimexist(200) != 0", 1},
        {"var(3) = 0 && time = 0", 0},
        {"time = 0 || var(3) = 0", 0},
        {"var(2.5) = 0", 1},
        {"var(time) = 0", 1},
        {"abs(time) = 0", 0},
        {"enemy, var(3) = 0", 0},
        {"time + 1 = 2", 0},
        {"time = 1.5", 0},
        {"time = anim", 0},
        {"enemy, time = 0 && ctrl", 0},
        {"time = [1, 3]", 0},
        {"1 && 2", 0},
    };
    for (const auto& [text, terms] : cases) {
        StateTest::Context info(0xE0000100u);
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        ASSERT_EQ(Engine::parseExpressionScope(&info, text, scope, nullptr, Engine::ExpressionAny), 1) << text;
        ASSERT_NE(scope.tree, nullptr) << text;
        EXPECT_EQ(scope.tree->termCount(), terms) << text;
        // The form and the term count must agree on whether there is a condition, so either can be
        // tested.
        EXPECT_EQ(scope.tree->conditionForm() != 0, terms != 0) << text;
        if (terms) {
            EXPECT_EQ(scope.tree->truthForm(), scope.tree->conditionForm()) << text;
        }
        scope.destroy();
    }
    // One read "=" to several literals, joined by ||, has a form of its own; a lone read with
    // an argument and a comparison of computed operands have only a truth form.
    const struct
    {
        const char* text;
        // Expected when one read is compared by "=" with three or four literals. Two literals are
        // too few, and a second read, a "!=" or an "&&" among the terms rules it out.
        bool equalsAny;
        // Whether the program has a condition form at all, that is, whether conditionForm() is
        // nonzero.
        bool valued;
        // Whether truthForm() is nonzero. This is the wider group: each row with a condition form
        // has it, and so do lone reads such as var(3) and comparisons such as time = anim.
        bool truth;
    } forms[] = {
        {"anim = 190 || anim = 191 || anim = 192", true, true, true},
        {"time = 0 || time = 1 || time = 2 || time = 3", true, true, true},
        {"anim = 190 || anim = 191", false, true, true},
        {"anim = 190 || time = 191 || anim = 192", false, true, true},
        {"anim = 190 || anim != 191 || anim = 192", false, true, true},
        {"anim = 190 || anim = 191 && anim = 192", false, true, true},
        {"var(3)", false, false, true},
        {"selfanimexist(anim + 3)", false, false, true},
        {"var(time + 1.5)", false, false, true},
        {"time = anim", false, false, true},
        {"abs(vel x) < const(movement.stand.friction.threshold)", false, false, true},
        {"time = 1.5", false, false, true},
        {"time = [1, 3]", false, false, false},
        {"time + anim", false, false, false},
        {"abs(time)", false, false, false},
        {"enemy, var(3)", false, false, false},
    };
    for (const auto& form : forms) {
        StateTest::Context info(0xE0000100u);
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        ASSERT_EQ(Engine::parseExpressionScope(&info, form.text, scope, nullptr, Engine::ExpressionAny), 1)
            << form.text;
        ASSERT_NE(scope.tree, nullptr) << form.text;
        EXPECT_EQ(scope.tree->truthForm() == Engine::ConditionEqualsAnyForm, form.equalsAny) << form.text;
        EXPECT_EQ(scope.tree->conditionForm() != 0, form.valued) << form.text;
        EXPECT_EQ(scope.tree->truthForm() != 0, form.truth) << form.text;
        scope.destroy();
    }
}

// Callers that want an int or a bool get one from a float or an empty program without an error.
TEST(Expressions, ConversionsForCallers)
{
    Capture capture;
    StateTest::Context info;
    MInstructionScope scope = MInstructionScope::ofInt(-1);
    ASSERT_EQ(Engine::parseExpressionScope(&info, "2.5", scope, nullptr, Engine::ExpressionAny), 1);
    // The last argument asks for a warning when a fraction is dropped. The second call passes
    // false and truncates silently, toward zero, so -2.5 gives -2.
    EXPECT_EQ(scope.executeAsInt(capture.context(), nullptr, true), 2);
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0], "expression '2.500000' truncated to integer");
    scope.setFloat(-2.5f);
    EXPECT_EQ(scope.executeAsInt(capture.context(), nullptr, false), -2);
    // A program of length 0 has nothing to run and must count as false instead of failing as
    // malformed.
    MInstructionScope empty{};
    empty.length = 0;
    EXPECT_FALSE(empty.executeAsBool(capture.context(), nullptr));
}

// Deep or long texts fail to compile instead of exhausting the machine stack.
TEST(Expressions, HostileTextsFailCleanly)
{
    Capture capture;
    StateTest::Context info;
    MInstructionScope scope = MInstructionScope::ofInt(-1);
    // Ten thousand open parentheses test the nesting depth; a parser that recursed once for each
    // without a limit could run out of stack.
    const std::string parens(10000, '(');
    EXPECT_EQ(Engine::parseExpressionScope(&info, (parens + "1").c_str(), scope, nullptr, Engine::ExpressionAny), 0);
    std::string longLine;
    for (int i = 0; i < 100000; ++i)
        longLine += "1+";
    longLine += "1";
    EXPECT_EQ(Engine::parseExpressionScope(&info, longLine.c_str(), scope, nullptr, Engine::ExpressionAny), 0);
    const std::string longName(200, 'a');
    EXPECT_EQ(Engine::parseExpressionScope(&info, longName.c_str(), scope, nullptr, Engine::ExpressionAny), 0);
    // Each "!" waits for its operand, so all 65 are pending when the 1 is reached, which is more
    // than the parser holds.
    std::string nots(65, '!');
    nots += "1";
    // Too many pending operators fail the line with their reason, as the output's overflow does.
    EXPECT_EQ(Engine::parseExpressionScope(&info, nots.c_str(), scope, nullptr, Engine::ExpressionAny), 0);
    EXPECT_STREQ(Engine::g_lastError, "Parser stack overflow error");
    // Cleared so that the message checked next must come from this second parse of the long line
    // and not from the operators' failure above.
    Engine::g_lastError[0] = 0;
    EXPECT_EQ(Engine::parseExpressionScope(&info, longLine.c_str(), scope, nullptr, Engine::ExpressionAny), 0);
    EXPECT_STREQ(Engine::g_lastError, "Overabundance.");
}

// An overflow while running must throw and still leave the evaluator usable for the next
// expression.
TEST(Expressions, CriticalPathsLeaveTheStackSound)
{
    Capture capture;
    StateTest::Context info;
    // Each level leaves eleven cells pending before its Cond runs the next level, so twelve
    // levels need more than 128 cells.
    std::string deep = "1";
    // Built from the inside out. The operators run from loosest to tightest, so no left operand
    // can be combined before cond has run: eleven values wait on each level, and 12 * 11 = 132
    // exceeds 128.
    for (int level = 0; level < 12; ++level)
        deep = "1 || 1 ^^ 1 && 1 | 1 ^ 1 & 1 = 1 > 1 + 1 * 1 ** cond(1, " + deep + ", 0)";
    MInstructionScope scope = MInstructionScope::ofInt(-1);
    // The text compiles, so the limit met below belongs to the evaluator's stack and not to the
    // parser.
    ASSERT_EQ(Engine::parseExpressionScope(&info, deep.c_str(), scope, nullptr, Engine::ExpressionAny), 1);
    int i = 0;
    float f = 0.0f;
    // Repeated because cells left over from one failed run could change how the next one ends.
    for (int run = 0; run < 3; ++run)
        EXPECT_THROW(scope.execute(capture.context(), i, f, nullptr), const char*);
    scope.destroy();
    EXPECT_STREQ(Engine::g_lastError, "Expression stack overflow.");
    // The next run starts from an empty stack.
    EXPECT_EQ(evaluate("1 + 1", capture).i, 2);
    EXPECT_EQ(Engine::s_stack.top(), -1);
}

// Runs a program that no text would compile to, and checks how the fatal message names its origin
// with and without a player and with and without a line.
TEST(Expressions, MalformedProgramsEndTheRun)
{
    Capture capture;
    MInstructionScope scope;
    Engine::MInstructionValue values[2];
    // Two int values and no operator leave two cells where a finished run must leave one. The
    // arrays are local to the test, so this scope must not be destroyed.
    unsigned char kinds[2] = {Engine::TokenInt, Engine::TokenInt};
    values[0].i = 1;
    values[1].i = 2;
    scope.values = values;
    scope.kinds = kinds;
    scope.length = 2;
    int i = 0;
    float f = 0;
    EXPECT_THROW(scope.execute(capture.context(), i, f, nullptr), const char*);
    ASSERT_FALSE(capture.warnings.empty());
    EXPECT_EQ(capture.warnings.back(), "malformed expression");
    EXPECT_STREQ(Engine::g_lastError, "   0: Fatal: Player  (0) in state 0: malformed expression");
    // Without a player the message names BGCtrl and leaves out the player and state numbers.
    EXPECT_THROW(scope.execute(capture.context(false), i, f, nullptr), const char*);
    EXPECT_STREQ(Engine::g_lastError, "   0: Fatal: BGCtrl : malformed expression");
    char fileName[] = "kfm.cns";
    char label[] = "x";
    // The file name and line number appear in the messages below; the label does not.
    const Engine::MLineInfo line{fileName, label, 12};
    EXPECT_THROW(scope.execute(capture.context(), i, f, &line), const char*);
    EXPECT_STREQ(Engine::g_lastError, "   0: Fatal: Player  (0) in state 0 (kfm.cns: line 12): malformed expression");
    EXPECT_THROW(scope.execute(capture.context(false), i, f, &line), const char*);
    EXPECT_STREQ(Engine::g_lastError, "   0: Fatal: BGCtrl  (kfm.cns: line 12): malformed expression");
    // Int-only operators refuse floats.
    StateTest::Context info;
    // The mismatch is found when the program runs, not when it compiles: "7 & 2.0" is accepted by
    // the parser and then throws, with its reason among the captured errors.
    MInstructionScope mismatch = MInstructionScope::ofInt(-1);
    ASSERT_EQ(Engine::parseExpressionScope(&info, "7 & 2.0", mismatch, nullptr, Engine::ExpressionAny), 1);
    EXPECT_THROW(mismatch.execute(capture.context(), i, f, nullptr), const char*);
    EXPECT_NE(capture.errors().find("Type mismatch detected: 16\n"), std::string::npos);
    mismatch.destroy();
}

} // namespace
