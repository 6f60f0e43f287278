// Breakpoint conditions: compiling to postfix, refusing what does not compile, evaluating,
// and hit counting.
#include "debugger/testbreakpoint.h"

#include "debugger/mdebugbreakpoint.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

// The postfix tokens as one text: names and numbers as written, strings quoted, operators
// by their sign ("neg" for negation).
std::string postfix(const char* text)
{
    // Indexed by node.value.op, so the order here must match the numbering of the operators; an
    // operator inserted there needs its sign at the same place here.
    static const char* const signs[] = {"&&", "||", "==", "!=", "<",  "<=", ">", ">=", "!", "neg", "~",
                                        "&",  "|",  "^",  "<<", ">>", "%",  "+", "-",  "*", "/"};
    ConditionNode nodes[MDebugBreakpoint::MaxTokens];
    const unsigned count = parseExpression(text, nodes, MDebugBreakpoint::MaxTokens);
    std::string result;
    for (unsigned i = 0; i < count; ++i) {
        const ConditionNode& node = nodes[i];
        if (!result.empty())
            result += ' ';
        switch (node.kind) {
        case ConditionNode::Integer: result += std::to_string(node.value.integer); break;
        // Six significant digits at most and no trailing zeros, so 100.5 becomes "100.5f". The
        // suffix keeps a real number apart from an integer in the expected texts.
        case ConditionNode::Float: result += QByteArray::number(node.value.real).toStdString() + "f"; break;
        case ConditionNode::Name: result += node.value.text; break;
        case ConditionNode::String: result += std::string("\"") + node.value.text + "\""; break;
        default: result += signs[node.value.op]; break;
        }
    }
    // Comes after the loop because names and strings are read through node.value.text; by now the
    // result has its own copy of them.
    freeConditionNodes(nodes, count);
    // A count of 0 is how the parser reports a refusal.
    return count == 0 ? "refused" : result;
}

TEST(ConditionParse, GivesPostfixOrRefuses)
{
    // Operators of equal rank group to the left ("a - b - c" gives "a b - c -"), while signs
    // before an operand bind tighter than the binary operators. A minus directly before a number
    // becomes part of the literal, so "-5" is one token but "-x" is two. An unmatched closing
    // bracket ends the expression and what follows it is not read, whereas an unclosed one refuses
    // the text.
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a + b * 2", "a b 2 * +"},
        {"!(x == 3) && y", "x 3 == ! y &&"},
        {"-5 - 3", "-5 3 -"},
        {"a - b - c", "a b - c -"},
        {"!!x", "x ! !"},
        {"~x & 1", "x ~ 1 &"},
        {"x & ~1", "x 1 ~ &"},
        {"-x * 2", "x neg 2 *"},
        {"pos.x > 100.5", "pos.x 100.5f >"},
        {"-.5 < a", "-0.5f a <"},
        {"name == \"x\"", "name \"x\" =="},
        {"players[0].var[59] >= 1 || b", "players[0].var[59] 1 >= b ||"},
        {"(a || b) && c", "a b || c &&"},
        {"a << 2 >> 1", "a 2 << 1 >>"},
        {"1 == 1) garbage", "1 1 =="},
        {"", "refused"},
        {"   ", "refused"},
        {"a +", "refused"},
        {"value = 3", "refused"},
        {"a b", "refused"},
        {"3(4)", "refused"},
        {"(a", "refused"},
        {"()", "refused"},
        {"a * / b", "refused"},
        {"name == \"open", "refused"},
        {"a ~ b", "refused"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(postfix(c.text), c.expected) << c.text;
}

TEST(ConditionParse, RefusesLongNamesAndTooManyTokens)
{
    // The longest name taken has 127 characters; one more refuses the whole condition rather than
    // cutting the name short.
    EXPECT_EQ(postfix((std::string(128, 'a') + " > 0").c_str()), "refused");
    EXPECT_NE(postfix((std::string(127, 'a') + " > 0").c_str()), "refused");
    // One token to begin with, and an operator and an operand more in each round: 1 + 2 * 128.
    std::string sum = "1";
    for (int i = 0; i < 128; ++i)
        sum += " + 1"; // 257 tokens
    EXPECT_EQ(postfix(sum.c_str()), "refused");
    // 64 pending operators at most ("-1" is a literal, the other signs negations)
    EXPECT_NE(postfix((std::string(64, '-') + "1").c_str()), "refused");
    // The last sign joins the 1, so 66 signs leave 65 negations waiting, one too many. The 64
    // signs above leave 63.
    EXPECT_EQ(postfix((std::string(66, '-') + "1").c_str()), "refused");
}

TEST(ConditionParse, RandomTextsNeverCrashOrLeak)
{
    static const char alphabet[] = "ab1.5 ()!~-+*/%&|^<>=\"[]_x";
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(41);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        const int length = int(random.bounded(24));
        // The bound leaves out the terminating zero, which would end the text early.
        for (int i = 0; i < length; ++i)
            text += alphabet[random.bounded(int(sizeof alphabet - 1))];
        // Smaller than the longest text: 22 times "!" and a digit would be 23 tokens, so the
        // parser's respect for the array size is tried as well.
        ConditionNode nodes[16];
        const unsigned count = parseExpression(text.c_str(), nodes, 16);
        // An ASSERT, because freeing more than 16 nodes would run past the array.
        ASSERT_LE(count, 16u);
        freeConditionNodes(nodes, count);
    }
}

class ConditionTest : public ::testing::Test
{
protected:
    // One value for each way a variable can arrive: int, double, float and string, with INT_MIN
    // for the overflow cases. scale and half hold the same number as float and as double.
    ConditionTest()
    {
        debugger.set("x", 6);
        debugger.set("pos.x", 150.5);
        debugger.set("scale", QVariant::fromValue(2.5f));
        debugger.set("half", 2.5);
        debugger.set("name", QStringLiteral("x"));
        debugger.set("min", INT_MIN);
    }

    // Compiles the condition into a fresh record and evaluates it once. Compiling must succeed, so
    // a false result comes from the evaluation and not from a refused text.
    bool holds(const char* condition)
    {
        TestBreakpoint breakpoint(QString::fromLatin1(condition));
        MDebugBreakpoint record;
        EXPECT_TRUE(record.setBreakpoint(&breakpoint, &debugger)) << condition;
        return record.conditionHolds();
    }

    // A member of the fixture, so it outlives the records that the tests bind to it.
    ConstantsDebugger debugger;
};

// Division or modulo by zero, INT_MIN divided by -1, an unknown name and mixing text with numbers
// make the whole condition false, even with "|| 1" behind it. Other integer arithmetic wraps: min
// - 1 is INT_MAX. Shift counts are taken modulo 32, so 1 << 33 is 1 << 1 = 2. With x = 6, "~x & 1"
// is -7 & 1 = 1.
TEST_F(ConditionTest, EvaluatesAsTheLanguageSays)
{
    struct Case
    {
        const char* text;
        bool expected;
    } cases[] = {
        {"1.5 > 1", true},
        {"3 / 0 == 0", false},
        {"7 % 0", false},
        {"7 % 0 == 0", false},
        {"5 % 3 == 2", true},
        {"x & ~1", true},
        {"(x & ~1) == 6", true},
        {"~x & 1", true},
        {"!!x", true},
        {"name == \"x\"", true},
        {"name != \"x\"", false},
        {"name == \"y\"", false},
        {"name < \"y\"", true},
        {"name == 1", false},
        {"name + 1", false},
        {"pos.x > 100.5", true},
        {"pos.x > 150.5", false},
        {"scale > 2", true},
        {"scale > 2.5", false},
        {"half > 2", true},
        {"half > 2.5", false},
        {"min / -1", false},
        {"min % -1", false},
        {"(min / -1) == 0 || 1", false},
        {"5 % -1 == 0", true},
        {"-min == min", true},
        {"min - 1 > 0", true},
        {"1 << 33 == 2", true},
        {"-8 >> 1 == -4", true},
        {"-1.5 < 0", true},
        {"-0.0", true}, // only +0.0 is false
        {"0.0 - 0.0", false},
        {"unknown > 0", false},
        {"1 / 0.0", false},
        {"7 / 2 == 3", true},
        {"7 / 2.0 == 3.5", true},
        {"\"\"", true},
        {"1 && 0 || 1", true},
        {"1 || 0 && 0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holds(c.text), c.expected) << c.text;
}

TEST_F(ConditionTest, RefusedConditionIsIgnoredAndNamed)
{
    for (const char* text : {"value = 3", "a +", "x & * 1"}) {
        TestBreakpoint breakpoint(QString::fromLatin1(text));
        MDebugBreakpoint record;
        EXPECT_FALSE(record.setBreakpoint(&breakpoint, &debugger));
        // The breakpoint is told exactly once that it is ignored, and the output then quotes the
        // refused text.
        EXPECT_EQ(breakpoint.m_ignored, 1);
        EXPECT_FALSE(record.isArmed());
        EXPECT_FALSE(record.testAndTrigger());
        EXPECT_TRUE(debugger.m_output.last().contains(QString::fromLatin1(text)));
    }
}

TEST_F(ConditionTest, HitCountsAndOneShot)
{
    // The ignore count starts over after each trigger: with 2, tests 3, 6 and 9 trigger. A
    // one-shot breakpoint first uses up its ignore count, triggers once and then stays quiet.
    struct Case
    {
        const char* condition;
        unsigned ignoreCount;
        bool oneShot;
        const char* triggers; // one test per character: 1 triggered, 0 not
    } cases[] = {
        {"", 0, false, "1111"},
        {"", 2, false, "001001001"},
        {"", 0, true, "1000"},
        {"", 1, true, "01000"},
        {"x == 6", 1, false, "0101"},
        {"x == 7", 0, false, "0000"},
    };
    for (const Case& c : cases) {
        TestBreakpoint breakpoint(QString::fromLatin1(c.condition), c.ignoreCount, c.oneShot);
        MDebugBreakpoint record;
        ASSERT_TRUE(record.setBreakpoint(&breakpoint, &debugger));
        // The debugger is shared by the cases, so its interrupts are measured as a difference.
        const int before = debugger.m_interrupts;
        std::string triggered;
        for (std::size_t i = 0; c.triggers[i]; ++i)
            triggered += record.testAndTrigger() ? '1' : '0';
        EXPECT_EQ(triggered, c.triggers) << c.condition << " " << c.ignoreCount;
        // Each trigger interrupts the debugger once; tests that are skipped or do not hold leave
        // it alone.
        EXPECT_EQ(debugger.m_interrupts - before, int(std::count(triggered.begin(), triggered.end(), '1')));
    }
}

TEST_F(ConditionTest, OneShotRearmsWhenSetAgainAndUnbindingDisarms)
{
    TestBreakpoint breakpoint(QString(), 0, true);
    MDebugBreakpoint record;
    record.setBreakpoint(&breakpoint, &debugger);
    EXPECT_TRUE(record.testAndTrigger());
    EXPECT_FALSE(record.testAndTrigger());
    // Binding the same breakpoint again clears the spent one-shot state.
    record.setBreakpoint(&breakpoint, &debugger);
    EXPECT_TRUE(record.testAndTrigger());
    // A null breakpoint unbinds the record, which then no longer triggers.
    record.setBreakpoint(nullptr, &debugger);
    EXPECT_FALSE(record.testAndTrigger());
    EXPECT_EQ(record.conditionCount(), 0u);
}

} // namespace
