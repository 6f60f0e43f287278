/*
 * Runs the expression parser on single lines against a small descriptor written in the file and
 * checks what it reports and where it stops. A ParseState holds the descriptor; begin() gives it a
 * line and, if wanted, a version, and must come before the parse call on its reader. The results
 * are then read from two places: the reports from syntax, and the token, depth and nil flag from
 * reader. The tests cover ordinary expressions, the nil value, the nesting limit and command keys.
 */
#include "parser/engineversions.h"
#include "parser/parsestate.h"

#include <gtest/gtest.h>

namespace {

// The attributes carry the cases. Time names no context and is refused in the bgctrl one, while
// GameTime lists both and passes. RootOnly is accepted behind "root,". The consts list is tied to
// ConstTrig by having the same name.
const char* const descriptor = R"(<syntax>
  <trigger name="Time" type="nilexp"/>
  <trigger name="GameTime" type="nilexp" context="state,bgctrl"/>
  <trigger name="RootOnly" type="nilexp" context="root"/>
  <trigger name="Var" type="exp"/>
  <trigger name="IfElse" type="exp3"/>
  <trigger name="AnimElem" type="opint"/>
  <trigger name="Command" type="opstr"/>
  <trigger name="StateType" type="valueeq" list="S,C,A,L"/>
  <trigger name="ConstTrig" type="const"/>
  <trigger name="HitDefAttr" type="hitattr"/>
  <trigger name="NewTrig" type="nilexp" minver="1.1"/>
  <consts name="ConstTrig"><const name="data.life"/></consts>
</syntax>)";

using ParserTest::V10;
// A version under which "<<" is an operator: "1 << 2" is read to its end with it, while under V10
// the parser stops at the ShiftLeft token.
const quint32 Vel = 0x04008000;

struct ExpressionCase
{
    const char* line;
    MExpContext context;
    quint32 version;
    // Decides what a missing expression means: on an empty line Required reports an error and
    // Default accepts it silently.
    MOptionalValue mode;
    // The full list, in order; empty means that nothing may be reported. The range is start and
    // end column, the end not included: in "consttrig(Data.Bogus)" the name begins after ten
    // characters and is ten long, hence 10-20.
    QStringList messages;
    // The token the parser stands on afterwards. For "~time" it shows the mode at work: Required
    // reports the tilde and moves on to the identifier, Default leaves the tilde unread.
    MToken left;
};

TEST(Expressions, Table)
{
    const MExpContext S = StateContext;
    const MExpContext B = BGCtrlContext;
    const MOptionalValue R = MOptionalValue::Required;
    const MOptionalValue D = MOptionalValue::Default;
    const MToken End = MToken::EndOfLine;
    // Several lines appear twice with only the context, version or mode changed, so a failure
    // points at that one input. "newtrig" is refused at 0x02000000 and accepted at 0x03000000,
    // which puts its minver of 1.1 between them.
    const ExpressionCase cases[] = {
        {"time > 5 && gametime = 3", S, V10, R, {}, End},
        {"time > 5 && gametime = 3", B, V10, R, {"error 7 0-4 Trigger 'time' isn't valid in this context"}, End},
        {"root, rootonly", S, V10, R, {}, End},
        {"root, rootonly", B, V10, R, {"error 7 0-4 Trigger redirection 'root' isn't valid in this context"}, End},
        {"helper(3), time", S, V10, R, {}, End},
        {"playerid(2), time", B, V10, R, {}, End},
        {"playerid(var(2)), time", S, V10, R, {}, End},
        {"enemy, time + 1", S, V10, R, {}, End},
        {"var(1) := 5", S, V10, R, {}, End},
        {"var(1) = [1, 5)", S, V10, R, {}, End},
        {"var(1) != (1, 5]", S, V10, R, {}, End},
        {"time-1", S, V10, R, {}, End},
        {"-(time * 2) ** 2 % 3 / 1", S, V10, R, {}, End},
        {"!time || ifelse(1, 2, \"x\")", S, V10, R, {}, End},
        {"animelem = 1, 2", S, V10, R, {}, End},
        {"animelem = 1,", S, V10, R, {"error 2 13-13 Unexpected token: expected Integer got End of Line"}, End},
        {"animelem = 1, >= 2", S, V10, R, {}, End},
        {"statetype = S", S, V10, R, {}, End},
        {"statetype != Add", S, V10, R, {"error 9 13-16 Unknown value"}, End},
        {"statetype = zork", S, V10, R, {}, End},
        {"command = \"fwd\"", S, V10, R, {}, End},
        {"command \"fwd\"", S, V10, R, {"error 0 8-13 Unexpected: expected = got String ('fwd')"}, End},
        {"consttrig(data.life)", S, V10, R, {}, End},
        {"consttrig(Data.Bogus)", S, V10, R, {"error 9 10-20 Unknown constant 'Data.Bogus'"}, End},
        {"hitdefattr = SC, NA, HP", S, V10, R, {}, End},
        {"bogus(3)", S, V10, R, {"error 7 0-5 Unknown trigger 'bogus'"}, MToken::OpenParen},
        {"newtrig", S, V10, R, {"error 7 0-7 Trigger invalid for the current project version"}, End},
        {"newtrig", S, 0x05000000, R, {}, End},
        {"newtrig", S, 0x03000000, R, {}, End},
        {"1 << 2", S, Vel, R, {}, End},
        {"1 << 2", S, V10, R, {}, MToken::ShiftLeft},
        {"~time", S, V10, R, {"error 7 0-1 Unexpected: expected Identifier got ~ ('~')"}, MToken::Identifier},
        {"~time", S, V10, D, {}, MToken::Tilde},
        {"", S, V10, D, {}, End},
        {"", S, V10, R, {"error 7 0-0 Unexpected token: expected Identifier got End of Line"}, End},
    };
    for (const ExpressionCase& c : cases) {
        ParseState s(descriptor);
        s.begin(QString::fromLatin1(c.line), c.version);
        s.reader->parseLogicExp(c.mode, false, c.context);
        EXPECT_EQ(s.syntax.messages(), c.messages) << c.line;
        EXPECT_EQ(s.reader->token(), c.left) << c.line;
        // Holds for the rows with errors too, so a way out of the parser that forgets to undo its
        // nesting count shows up here.
        EXPECT_EQ(s.reader->depth(), 0);
    }
}

TEST(Expressions, TriggersAreHighlightedAsFunctions)
{
    ParseState s(descriptor);
    s.begin(QStringLiteral("time > 5"));
    s.reader->parseLogicExp(MOptionalValue::Required, false, StateContext);
    // Uses reports rather than messages(), which leaves out the "ok" entries. "time" fills columns
    // 0-4 and "5" columns 7-8; the operator between them gives no entry.
    EXPECT_EQ(s.syntax.reports, (QStringList{QStringLiteral("ok 7 0-4"), QStringLiteral("ok 2 7-8")}));
}

// The second argument allows -1 to stand for nil. It counts only when it is the whole expression
// list, so "-1, 5" isn't nil. One state serves all three lines, so the second also proves that a
// new parse clears the flag set by the first.
TEST(Expressions, NilValue)
{
    ParseState s(descriptor);
    s.begin(QStringLiteral("-1"));
    s.reader->parseLogicExp(MOptionalValue::Required, true, StateContext);
    EXPECT_TRUE(s.reader->nil());
    s.begin(QStringLiteral("-1, 5"));
    s.reader->parseLogicExp(MOptionalValue::Required, true, StateContext);
    EXPECT_FALSE(s.reader->nil());
    s.begin(QStringLiteral("-1"));
    s.reader->parseLogicExp(MOptionalValue::Required, false, StateContext);
    EXPECT_FALSE(s.reader->nil());
}

TEST(Expressions, DeepNestingIsRefusedOnce)
{
    const QString parens = QString(20000, QLatin1Char('(')) + QStringLiteral("1");
    // A flat sum without any parentheses: it has to run into the same limit as the open ones.
    QString chain = QStringLiteral("1");
    for (int i = 0; i < 20000; ++i)
        chain += QStringLiteral("+1");
    for (const QString& line : {parens, chain}) {
        ParseState s(descriptor);
        s.begin(line);
        s.reader->parseLogicExp(MOptionalValue::Required, false, StateContext);
        const QStringList messages = s.syntax.messages();
        // One message in all, although thousands of open levels are left behind, each without its
        // closing parenthesis. ASSERT also protects the index on the next line.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].endsWith(QLatin1String("Expression nested too deeply")));
        EXPECT_EQ(s.reader->token(), MToken::EndOfLine);
        EXPECT_EQ(s.reader->depth(), 0);
    }
}

// The counterpart of the test above: 100 levels must pass and 20000 must not. The exact limit in
// between isn't fixed.
TEST(Expressions, NestingWithinTheLimitIsAccepted)
{
    ParseState s(descriptor);
    s.begin(QString(100, QLatin1Char('(')) + QStringLiteral("1") + QString(100, QLatin1Char(')')));
    s.reader->parseLogicExp(MOptionalValue::Required, false, StateContext);
    EXPECT_TRUE(s.syntax.messages().isEmpty());
}

TEST(Expressions, CommandKeys)
{
    // A button after "$" is read as the button alone: well formed, with a warning.
    const struct {
        const char* text;
        bool ok;
        // Null when no message is expected. Kept apart from ok because a warning still counts as a
        // match.
        const char* level;
    } cases[] = {
        {"~30$D", true, nullptr}, {"/F", true, nullptr}, {"a+b", true, nullptr}, {"~D, F", true, nullptr},
        {">~/$DF", true, nullptr}, {"$a", true, "warning"}, {"/$x", true, "warning"},
        {"D F", false, "error"}, {"a+", false, "error"}, {"u", false, "error"}, {"~~a", false, "error"},
        {"a~", false, "error"},
    };
    for (const auto& c : cases) {
        ParseState s(descriptor);
        s.begin(QString::fromLatin1(c.text));
        EXPECT_EQ(s.reader->matchCmdKey(), c.ok) << c.text;
        const QStringList messages = s.syntax.messages();
        EXPECT_EQ(messages.size(), c.level ? 1 : 0) << c.text;
        if (c.level && !messages.isEmpty()) {
            EXPECT_TRUE(messages[0].startsWith(QLatin1String(c.level))) << c.text;
            EXPECT_TRUE(messages[0].endsWith(QLatin1String("Unknown command key"))) << c.text;
        }
        // Also required after an error: for "D F" the rest has to be skipped, so that a caller can
        // go on with the next key. In "~D, F" only the part before the comma is read.
        EXPECT_TRUE(s.reader->token() == MToken::Comma || s.reader->token() == MToken::EndOfLine) << c.text;
    }
}

} // namespace
