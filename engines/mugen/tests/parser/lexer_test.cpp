/*
 * Checks how MCodeLexer cuts a line into tokens: their kinds, texts and columns, and how comments,
 * brackets, strings and numbers are treated. The helper lex() runs a whole line to its end and
 * collects copies of the tokens, while tests that need skipUntil, skipLine or the number readers
 * drive a lexer themselves. A RecordingSyntax, where one is passed, keeps the lexer's reports as
 * strings to compare.
 */
#include "parser/mcodelexer.h"
#include "support/recordingsyntax.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copied out of the lexer because the next call to nextToken overwrites its token state.
struct Token
{
    MToken kind;
    QString text;
    int start;
    // One past the last character, so that end - start is the token's width in the line.
    int end;
};

// The closing EndOfLine token is part of the result, so even an empty line gives one token.
// Without a syntax object nothing is recorded.
std::vector<Token> lex(const QString& line, MParserSyntax* syntax = nullptr)
{
    MCodeLexer lexer(line, syntax);
    std::vector<Token> tokens;
    for (;;) {
        const MToken kind = lexer.nextToken();
        tokens.push_back({kind, lexer.tokenString(), lexer.tokenStart, lexer.tokenEnd});
        if (kind == MToken::EndOfLine)
            return tokens;
    }
}

TEST(Lexer, Kinds)
{
    using T = MToken;
    // The EndOfLine token is left out of the rows. Number texts are normalised: `-.5` reads as
    // `-0.5`, and `1.2.3` splits into `1.2` and `.3`, the latter given as `0.3`. A minus belongs
    // to the number only when one follows it, so `-x` is two tokens. An unknown escape such as
    // `\q` keeps its backslash, and a string without a closing quote yields no token at all.
    const struct {
        const char* line;
        std::vector<std::pair<MToken, const char*>> tokens;
    } cases[] = {
        {"-.5", {{T::Float, "-0.5"}}},
        {".5", {{T::Float, "0.5"}}},
        {"-x", {{T::Minus, "-"}, {T::Identifier, "x"}}},
        {".", {{T::Unknown, "."}}},
        {". x", {{T::Unknown, "."}, {T::Identifier, "x"}}},
        {"a<<b", {{T::Identifier, "a"}, {T::ShiftLeft, "<<"}, {T::Identifier, "b"}}},
        {"a< =b", {{T::Identifier, "a"}, {T::Less, "<"}, {T::Equal, "="}, {T::Identifier, "b"}}},
        {"trigger1", {{T::Identifier, "trigger1"}}},
        {"var(3)", {{T::Identifier, "var"}, {T::OpenParen, "("}, {T::Integer, "3"}, {T::CloseParen, ")"}}},
        {"1abc", {{T::Integer, "1"}, {T::Identifier, "abc"}}},
        {"1.2.3", {{T::Float, "1.2"}, {T::Float, "0.3"}}},
        {"-12", {{T::Integer, "-12"}}},
        {"pal.defaults sin.x en.Title_2", {{T::Identifier, "pal.defaults"}, {T::Identifier, "sin.x"}, {T::Identifier, "en.Title_2"}}},
        {"** * && & || | ^^ ^", {{T::Power, "**"}, {T::Multiply, "*"}, {T::LogicalAnd, "&&"}, {T::BitAnd, "&"}, {T::LogicalOr, "||"}, {T::BitOr, "|"}, {T::LogicalXor, "^^"}, {T::BitXor, "^"}}},
        {"<= >= >> > != ! =", {{T::LessEqual, "<="}, {T::GreaterEqual, ">="}, {T::ShiftRight, ">>"}, {T::Greater, ">"}, {T::NotEqual, "!="}, {T::Not, "!"}, {T::Equal, "="}}},
        {"+/%,:~${}[]", {{T::Plus, "+"}, {T::Divide, "/"}, {T::Modulo, "%"}, {T::Comma, ","}, {T::Colon, ":"}, {T::Tilde, "~"}, {T::Dollar, "$"}, {T::OpenBrace, "{"}, {T::CloseBrace, "}"}, {T::OpenBracket, "["}, {T::CloseBracket, "]"}}},
        {"# ' ? _ @ \\ `", {{T::Unknown, "#"}, {T::Unknown, "'"}, {T::Unknown, "?"}, {T::Unknown, "_"}, {T::Unknown, "@"}, {T::Unknown, "\\"}, {T::Unknown, "`"}}},
        {"\"a\\tb\"", {{T::String, "a\tb"}}},
        {"\"a\\qb\"", {{T::String, "a\\qb"}}},
        {"\"\\\"\\'\\?\\\\\\a\\b\\f\\n\\r\\v\"", {{T::String, "\"'?\\\a\b\f\n\r\v"}}},
        {"\"\\x41\\u00e9z\"", {{T::String, "A\xc3\xa9z"}}},
        {"\"\\xg\"", {{T::String, "\\xg"}}},
        {"\"\\x41", {}},
        {"x = 1 ; note", {{T::Identifier, "x"}, {T::Equal, "="}, {T::Integer, "1"}}},
    };
    for (const auto& c : cases) {
        const std::vector<Token> tokens = lex(QString::fromUtf8(c.line));
        // One more than the row lists, for EndOfLine. It has to stop on a mismatch, or the loop
        // below could index past the end of the tokens.
        ASSERT_EQ(tokens.size(), c.tokens.size() + 1) << c.line;
        for (size_t i = 0; i < c.tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].kind, c.tokens[i].first) << c.line << " #" << i;
            EXPECT_EQ(tokens[i].text, QString::fromUtf8(c.tokens[i].second)) << c.line << " #" << i;
        }
    }
}

TEST(Lexer, NonAsciiLettersAndDigits)
{
    // Letters and digits go by their Unicode class, so accented letters form a word and
    // Arabic-Indic digits a number, while a snowman is neither.
    const std::vector<Token> tokens = lex(QStringLiteral("\u00e9t\u00e9 \u0663\u0664 \u2603"));
    EXPECT_EQ(tokens[0].kind, MToken::Identifier);
    EXPECT_EQ(tokens[1].kind, MToken::Integer);
    EXPECT_EQ(tokens[2].kind, MToken::Unknown);
}

TEST(Lexer, Columns)
{
    const std::vector<Token> tokens = lex(QStringLiteral("  ab = \"x y\" "));
    EXPECT_EQ(tokens[0].start, 2);
    EXPECT_EQ(tokens[0].end, 4);
    // A string's columns take in both quotes, though its text does not: `"x y"` covers 7 to 12.
    // EndOfLine stands at 13, behind the trailing blank.
    EXPECT_EQ(tokens[2].start, 7);
    EXPECT_EQ(tokens[2].end, 12);
    EXPECT_EQ(tokens[3].kind, MToken::EndOfLine);
    EXPECT_EQ(tokens[3].start, 13);
    EXPECT_EQ(tokens[3].end, 13);
}

TEST(Lexer, UnterminatedStringEndsTheLineAtItsQuote)
{
    MCodeLexer lexer(QStringLiteral("x \"abc"), nullptr);
    lexer.nextToken();
    // The quote at column 2 becomes the end of the line, with an empty range, but the text after
    // it can still be fetched with tokenString. Further calls stay at EndOfLine.
    EXPECT_EQ(lexer.nextToken(), MToken::EndOfLine);
    EXPECT_EQ(lexer.tokenStart, 2);
    EXPECT_EQ(lexer.tokenEnd, 2);
    EXPECT_EQ(lexer.tokenString(), QStringLiteral("abc"));
    EXPECT_EQ(lexer.nextToken(), MToken::EndOfLine);
}

TEST(Lexer, CommentReportedAndEndsTheLine)
{
    RecordingSyntax syntax;
    const std::vector<Token> tokens = lex(QStringLiteral("x = 1 ; note"), &syntax);
    // EndOfLine is placed at the semicolon in column 6, not at the line's length of 12. The
    // comment's full range, 6 to 12, goes to the syntax object instead.
    EXPECT_EQ(tokens.back().start, 6);
    EXPECT_EQ(tokens.back().end, 6);
    EXPECT_EQ(syntax.reports, QStringList{QStringLiteral("ok 1 6-12")});
}

TEST(Lexer, CommentStopsAtALineFeed)
{
    RecordingSyntax syntax;
    const std::vector<Token> tokens = lex(QStringLiteral("a ;c\nb"), &syntax);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].text, QStringLiteral("b"));
    // The reported range includes the line feed in column 4, and reading goes on behind it with
    // `b` in column 5.
    EXPECT_EQ(syntax.reports, QStringList{QStringLiteral("ok 1 2-5")});
}

TEST(Lexer, Brackets)
{
    RecordingSyntax syntax;
    lex(QStringLiteral("f(a[1])"), &syntax);
    // Opening brackets are reported with a plus and closing ones with a minus, each with its
    // column, in the order they are read.
    EXPECT_EQ(syntax.reports, (QStringList{QStringLiteral("+( 1"), QStringLiteral("+[ 3"),
                                           QStringLiteral("-] 5"), QStringLiteral("-) 6")}));
}

TEST(Lexer, LongTokensAreBoundedAndKeptWhole)
{
    const QString word(600, QLatin1Char('a'));
    const QString line = word + QStringLiteral(" x");
    MCodeLexer lexer(line, nullptr);
    EXPECT_EQ(lexer.nextToken(), MToken::Identifier);
    EXPECT_EQ(lexer.tokenEnd - lexer.tokenStart, 600);
    // tokenText holds at most 512 characters and a terminating zero, which this QString
    // constructor needs to find the end. tokenString and the columns still cover all 600.
    EXPECT_EQ(QString(reinterpret_cast<const QChar*>(lexer.tokenText)), word.left(512));
    EXPECT_EQ(lexer.tokenString(), word);
    EXPECT_EQ(lexer.nextToken(), MToken::Identifier);
    EXPECT_EQ(lexer.tokenString(), QStringLiteral("x"));

    // Two backslashes make one, so 100000 become 50000. The count has to be even, or the last one
    // would escape the closing quote and leave the string open.
    const QString text = QStringLiteral("\"") + QString(100000, QLatin1Char('\\')) + QStringLiteral("\"");
    MCodeLexer strings(text, nullptr);
    EXPECT_EQ(strings.nextToken(), MToken::String);
    EXPECT_EQ(strings.tokenString(), QString(50000, QLatin1Char('\\')));
}

TEST(Lexer, Numbers)
{
    MCodeLexer lexer(QStringLiteral("12.5 7 99999999999"), nullptr);
    lexer.nextToken();
    // tokenInt does not round a float: 12.5 gives 0, not 12. The other way round works, as the
    // integer 7 can be read as 7.0. A number too large for an int gives 0 as well.
    EXPECT_EQ(lexer.tokenInt(), 0);
    EXPECT_FLOAT_EQ(lexer.tokenFloat(), 12.5f);
    lexer.nextToken();
    EXPECT_EQ(lexer.tokenInt(), 7);
    EXPECT_FLOAT_EQ(lexer.tokenFloat(), 7.0f);
    lexer.nextToken();
    EXPECT_EQ(lexer.tokenInt(), 0);
}

// Short numbers are read without Qt, longer and non-ASCII ones by it: all as Qt reads them.
TEST(Lexer, IntegersReadAsQtReadsThem)
{
    // Nine digits always fit an int, ten may not. The last four numbers lie on both sides of the
    // limits: 2147483647 and -2147483648 fit, while their neighbours do not and must give what
    // toInt gives on failure.
    const char* const numbers[] = {"0", "007", "-0", "-12", "123456789", "-999999999", "1234567890",
                                   "2147483647", "2147483648", "-2147483648", "-2147483649"};
    for (const char* number : numbers) {
        // The lexer reads the text where it lies.
        const QString text = QString::fromLatin1(number);
        MCodeLexer lexer(text, nullptr);
        ASSERT_EQ(lexer.nextToken(), MToken::Integer) << number;
        EXPECT_EQ(lexer.tokenInt(), text.toInt()) << number;
    }
    const QString arabicIndic = QStringLiteral("\u0661\u0662");
    MCodeLexer lexer(arabicIndic, nullptr);
    ASSERT_EQ(lexer.nextToken(), MToken::Integer);
    EXPECT_EQ(lexer.tokenInt(), arabicIndic.toInt());
}

TEST(Lexer, SkipUntil)
{
    RecordingSyntax syntax;
    MCodeLexer lexer(QStringLiteral(" stages/a.def ;x"), &syntax);
    // With no comma in the line it stops at the comment, whose range 14 to 16 is reported. Blanks
    // at both ends are kept.
    EXPECT_EQ(lexer.skipUntil(QLatin1Char(',')), QStringLiteral(" stages/a.def "));
    EXPECT_EQ(lexer.nextToken(), MToken::EndOfLine);
    EXPECT_EQ(syntax.reports, QStringList{QStringLiteral("ok 1 14-16")});

    MCodeLexer comma(QStringLiteral("a, b"), nullptr);
    EXPECT_EQ(comma.skipUntil(QLatin1Char(',')), QStringLiteral("a"));
    // The stop character itself is not consumed and comes back as the next token.
    EXPECT_EQ(comma.nextToken(), MToken::Comma);
}

TEST(Lexer, SkipLine)
{
    MCodeLexer lexer(QStringLiteral("   a b  ;c"), nullptr);
    QString text;
    EXPECT_EQ(lexer.skipLine(text), MToken::EndOfLine);
    // Leading blanks are dropped, but those before the comment stay, unlike with skipUntil, which
    // keeps both.
    EXPECT_EQ(text, QStringLiteral("a b  "));

    MCodeLexer plain(QStringLiteral("abc def"), nullptr);
    EXPECT_EQ(plain.skipLine(), MToken::EndOfLine);
    EXPECT_EQ(plain.tokenStart, 7);

    // Longer than the 512 characters of tokenText, to show that the rest of the line is not cut to
    // that size.
    const QString longRest(5000, QLatin1Char('z'));
    MCodeLexer whole(longRest, nullptr);
    EXPECT_EQ(whole.skipLine(text), MToken::EndOfLine);
    EXPECT_EQ(text, longRest);
}

TEST(Lexer, TokenNames)
{
    // Samples the first entry and two later ones, so a name added or dropped before them shows up
    // as a shift.
    EXPECT_STREQ(MCodeLexer::tokenName[0], "End of Line");
    EXPECT_STREQ(MCodeLexer::tokenName[29], "`}");
    EXPECT_STREQ(MCodeLexer::tokenName[36], ">>");
}

} // namespace
