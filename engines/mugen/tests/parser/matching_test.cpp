/*
 * Calls the reader's matching, redirection and version checks directly on one-line texts and
 * compares what reaches the recording sink. A report reads as level, syntax kind, character range
 * with an exclusive end, and text, so `ok 2 0-1` is a number at the first character. Each begin()
 * clears the reports and creates a new reader, so the steps within a test don't affect one another
 * across it.
 */
#include "parser/mparaminfo.h"
#include "parser/parsestate.h"

#include <gtest/gtest.h>

namespace {

TEST(Matching, ThreeArgumentMatch)
{
    ParseState s;
    s.begin(QStringLiteral("5 x"));
    EXPECT_TRUE(s.reader->match(MToken::Integer, MParserSyntax::Number, true));
    EXPECT_EQ(s.syntax.reports, QStringList{QStringLiteral("ok 2 0-1")});
    // A mismatch consumes the offending token too, which is why the reader stands at the end of
    // the line afterwards.
    EXPECT_FALSE(s.reader->match(MToken::Integer, MParserSyntax::Number, true));
    EXPECT_EQ(s.syntax.reports.last(),
              QStringLiteral("error 2 2-3 Unexpected: expected Integer got Identifier ('x')"));
    EXPECT_EQ(s.reader->token(), MToken::EndOfLine);
    // The first mismatch stands for the line; what follows from it is not reported again.
    EXPECT_FALSE(s.reader->match(MToken::Integer, MParserSyntax::Number, true));
    // messages() leaves out the `ok` report, so the count of 1 is the single mismatch.
    EXPECT_EQ(s.syntax.messages().size(), 1);
    s.begin(QStringLiteral("5 "));
    // Steps over the 5 without matching it, so the next match meets the end of the line. The range
    // is then empty, 2-2, and there is no token text to quote.
    s.reader->next();
    EXPECT_FALSE(s.reader->match(MToken::Integer, MParserSyntax::Number, true));
    EXPECT_EQ(s.syntax.reports.last(),
              QStringLiteral("error 2 2-2 Unexpected token: expected Integer got End of Line"));

    s.begin(QStringLiteral("}"));
    EXPECT_FALSE(s.reader->match(MToken::Comma, MParserSyntax::Foreground, true));
    EXPECT_EQ(s.syntax.messages(),
              QStringList{QStringLiteral("error 0 0-1 Unexpected: expected , got `} ('}')")});
}

TEST(Matching, ComponentMatch)
{
    ParseState s;
    s.begin(QStringLiteral("x"));
    // Here 3 of 3 components are already read, so a token that doesn't fit simply ends the list:
    // no report, and the token stays for the caller.
    EXPECT_FALSE(s.reader->match(MToken::Integer, 3, 3, MParserSyntax::Number, true));
    EXPECT_TRUE(s.syntax.reports.isEmpty());
    EXPECT_EQ(s.reader->token(), MToken::Identifier);
    EXPECT_FALSE(s.reader->match(MToken::Integer, 1, 3, MParserSyntax::Number, true));
    EXPECT_EQ(s.syntax.reports.last(),
              QStringLiteral("error 2 0-1 Unexpected token: expected Integer got Identifier ('x')"));
    s.begin(QStringLiteral("x"));
    s.reader->next();
    // With 1 of 3 components read and the line at its end, the message gives the counts instead of
    // the token.
    EXPECT_FALSE(s.reader->match(MToken::Integer, 1, 3, MParserSyntax::Number, true));
    EXPECT_EQ(s.syntax.reports.last(), QStringLiteral("error 2 1-1 Expected 3 arguments, got 1"));
}

TEST(Matching, Redirection)
{
    ParseState s;
    s.begin(QStringLiteral("parent"));
    s.reader->matchRedirection(StateContext, QStringLiteral("parent"));
    EXPECT_EQ(s.syntax.reports, QStringList{QStringLiteral("ok 7 0-6")});
    s.begin(QStringLiteral("parent"));
    // The same word over the same range 0-6 turns from `ok` into an error because of the context
    // alone.
    s.reader->matchRedirection(BGCtrlContext, QStringLiteral("parent"));
    EXPECT_EQ(s.syntax.reports,
              QStringList{QStringLiteral("error 7 0-6 Trigger redirection 'parent' isn't valid in this context")});
}

TEST(Matching, Versions)
{
    ParseState s;
    MVersionedInfo late;
    late.minver = 0x03000000;
    s.begin(QStringLiteral("  Block"), 0x02000000);
    // The last argument sets where the reported range starts: the word begins at 2, but passing 0
    // gives 0-7.
    EXPECT_FALSE(s.reader->checkVersioning(MParserSyntax::Block, late, 0));
    EXPECT_EQ(s.syntax.reports,
              QStringList{QStringLiteral("warning 5 0-7 Block invalid for the current project version")});

    MVersionedInfo old;
    old.deprecated = 0x03000000;
    s.begin(QStringLiteral("x"), 0x03000000);
    // Deprecation is reported but doesn't refuse the text, unlike a version below `minver`, which
    // returns false.
    EXPECT_TRUE(s.reader->checkVersioning(MParserSyntax::BlockType, old, -1));
    EXPECT_EQ(s.syntax.reports,
              QStringList{QStringLiteral("deprecated 6 0-1 Controller deprecated in M.U.G.E.N 1.1")});
    s.begin(QStringLiteral("x"), 0x02000000);
    EXPECT_TRUE(s.reader->checkVersioning(MParserSyntax::BlockType, old, -1));
    EXPECT_TRUE(s.syntax.reports.isEmpty());

    const MVersionedInfo plain;
    // A record without limits has to pass silently from the lowest version to the highest.
    for (quint32 version : {0x00000000u, 0x01000000u, 0x02000000u, 0x03000000u, 0x04FFFFFFu}) {
        s.begin(QStringLiteral("x"), version);
        EXPECT_TRUE(s.reader->checkVersioning(MParserSyntax::Keyword, plain, -1));
        EXPECT_TRUE(s.syntax.reports.isEmpty()) << std::hex << version;
    }
}

TEST(Matching, WithoutSinkSameResults)
{
    ParseState s;
    // With `sink` false the reader gets a null sink, and its results and its progress through the
    // tokens must not depend on one. The failed match consumes `x`, so the second finds the 5.
    s.begin(QStringLiteral("x 5"), 0x02000000, false);
    EXPECT_FALSE(s.reader->match(MToken::Integer, MParserSyntax::Number, true));
    EXPECT_TRUE(s.reader->match(MToken::Integer, MParserSyntax::Number, true));
    EXPECT_EQ(s.reader->token(), MToken::EndOfLine);
}

} // namespace
