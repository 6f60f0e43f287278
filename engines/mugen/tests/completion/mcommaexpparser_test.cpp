/*
 * Feeds single lines to MCommaExpParser::scan and checks how it classifies the comma just before a
 * given column. The first test takes short lines that cover each kind of comma and turns a comma's
 * number into that column. The second puts extreme nesting before the comma and expects NoComma.
 */
#include "support/enginedocument.h"

#include "completion/mcommaexpparser.h"

#include <gtest/gtest.h>

namespace {

// The column just after the n-th comma (from 1) of `line`.
int afterComma(const QString& line, int n)
{
    // Starting at -1 makes the first search begin at column 0. In "x = a, b, c" with n = 2 the
    // searches give 5, then 8, and the result is 9. The line must hold at least n commas.
    int at = -1;
    for (int i = 0; i < n; ++i)
        at = line.indexOf(QLatin1Char(','), at + 1);
    return at + 1;
}

TEST(MCommaExpParser, KindOfTheCommaBeforeTheCursor)
{
    struct Case
    {
        const char* line;
        int comma;
        MCommaExpParser::CommaKind kind;
        int count;
    };
    const Case cases[] = {
        {"x = a, b", 1, MCommaExpParser::ListComma, 1},
        {"x = a, b, c", 2, MCommaExpParser::ListComma, 2},
        {"x = root, life", 1, MCommaExpParser::RedirectComma, 0},
        {"x = helper(2), life", 1, MCommaExpParser::RedirectComma, 0},
        {"x = enemy, life", 1, MCommaExpParser::RedirectComma, 0},
        {"x = log(a, b)", 1, MCommaExpParser::ArgumentComma, 0},
        {"x = f(a, b)", 1, MCommaExpParser::GroupComma, 0},
        {"x = time = [1, 5]", 1, MCommaExpParser::GroupComma, 0},
        {"x = animelem = 2, 3", 1, MCommaExpParser::OperandComma, 0},
        {"x = ifelse(a, ", 1, MCommaExpParser::ArgumentComma, 0},
        {"x = ifelse(a, b, c), d", 3, MCommaExpParser::ListComma, 1},
        {"x = hitdefattr = SCA, NA, SA", 1, MCommaExpParser::AttributeComma, 0},
        {"x = (1, 2), 3", 1, MCommaExpParser::GroupComma, 0},
        {"x = a && b, c", 1, MCommaExpParser::ListComma, 1},
        {"x = , b", 1, MCommaExpParser::NoComma, 0},
    };
    const MCodeFile& descriptor = EngineDocument::descriptorParser();
    for (const Case& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        // Preset to -1, which no case expects, so a list comma that leaves the count unset fails.
        // Commas inside brackets do not count: the third one of "x = ifelse(a, b, c), d" is list
        // comma 1.
        int count = -1;
        EXPECT_EQ(c.kind, MCommaExpParser::scan(descriptor, line, afterComma(line, c.comma), &count)) << c.line;
        if (c.kind == MCommaExpParser::ListComma)
            EXPECT_EQ(c.count, count) << c.line;
    }
}

TEST(MCommaExpParser, DeepNestingGivesNoComma)
{
    const MCodeFile& descriptor = EngineDocument::descriptorParser();
    for (const char* repeated : {"(", "!", "-", "[", "root,(", "!("}) {
        const QString line = QStringLiteral("x = ") + QString::fromLatin1(repeated).repeated(20000)
            + QStringLiteral("a, b");
        // The line ends in "a, b", so two columns before its end lies just after that comma.
        // Counting commas would not find it, as "root,(" brings its own.
        EXPECT_EQ(MCommaExpParser::NoComma, MCommaExpParser::scan(descriptor, line, line.size() - 2)) << repeated;
    }
}

} // namespace
