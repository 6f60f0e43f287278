/*
 * Runs the readers for number vectors, keywords, hit flags and hit attributes on one-line texts,
 * largely from tables. A row pairs a text with the values, the result and the messages it must
 * give, and several tests also check which token is current afterwards, since the caller goes on
 * from there. The output is checked for failing texts as well, because a reader can leave partial
 * values behind.
 */
#include "nodes/mvalue.h"
#include "parser/mhitflags.h"
#include "parser/mparaminfo.h"
#include "parser/parsestate.h"

#include <gtest/gtest.h>

namespace {

using M = MOptionalValue;
// Expected for a component that got no usable number and has no default to fall back on.
const int Invalid = MValue::InvalidInt;

TEST(Readers, IntVectors)
{
    // Previous copies the component before it, so "10" gives 10, 10 and then the default -1. An
    // empty place takes its default: "1,,3" gives 1, 5, 3. A missing required component ends the
    // list early, as {1} shows, while one that doesn't parse still adds Invalid. In "1 2" there is
    // no comma, so the 2 fills both later components and yet remains the current token.
    const struct {
        const char* text;
        M modes[3];
        QList<QVariant> defaults;
        bool result;
        QList<QVariant> values;
        MToken left;
    } cases[] = {
        {"7", {M::Required, M::Default, M::Default}, {0, 0, 0}, true, {7, 0, 0}, MToken::EndOfLine},
        {"7", {M::Required, M::Default, M::Default}, {}, true, {7, Invalid, Invalid}, MToken::EndOfLine},
        {"10", {M::Required, M::Previous, M::Default}, {-1, -1, -1}, true, {10, 10, -1}, MToken::EndOfLine},
        {"1,2,3", {M::Required, M::Required, M::Required}, {}, true, {1, 2, 3}, MToken::EndOfLine},
        {"1", {M::Required, M::Required, M::Required}, {}, false, {1}, MToken::EndOfLine},
        {"1 2", {M::Required, M::Default, M::Default}, {}, true, {1, 2, 2}, MToken::Integer},
        {"1,,3", {M::Required, M::Default, M::Required}, {5, 5, 5}, true, {1, 5, 3}, MToken::EndOfLine},
        {"1,x", {M::Required, M::Required, M::Required}, {}, false, {1, Invalid}, MToken::EndOfLine},
    };
    for (const auto& c : cases) {
        ParseState s;
        s.begin(QString::fromLatin1(c.text));
        QList<QVariant> out;
        EXPECT_EQ(s.reader->parseIntVec(out, c.defaults, 3, c.modes), c.result) << c.text;
        EXPECT_EQ(out, c.values) << c.text;
        EXPECT_EQ(s.reader->token(), c.left) << c.text;
    }
}

TEST(Readers, MissingRequiredComponentReportsTheCount)
{
    ParseState s;
    const M modes[2] = {M::Required, M::Required};
    s.begin(QStringLiteral("1"));
    QList<QVariant> out;
    EXPECT_FALSE(s.reader->parseIntVec(out, {}, 2, modes));
    // The fault lies at the end of the line, so the range is empty: 1-1, just behind the single
    // digit.
    EXPECT_EQ(s.syntax.messages(), QStringList{QStringLiteral("error 0 1-1 Expected 2 arguments, got 1")});
}

TEST(Readers, FloatVectorsTakeIntegers)
{
    ParseState s;
    const M modes[2] = {M::Required, M::Required};
    s.begin(QStringLiteral("1, 2.5"));
    QList<QVariant> out;
    EXPECT_TRUE(s.reader->parseFloatVec(out, {}, 2, modes));
    // 1.0 and 2.5 have exact float forms, so the lists can be compared for equality.
    EXPECT_EQ(out, (QList<QVariant>{1.0f, 2.5f}));
}

TEST(Readers, Keywords)
{
    ParseState s;
    MParamInfo listed;
    // Add has the number 133 and is listed. Sub has 136, so it is a registered word that this
    // parameter doesn't take, and its message differs from that for an unregistered word.
    listed.list = {132, 133};
    MParamInfo open;
    const struct {
        const char* text;
        const MParamInfo* param;
        QVariant out;
        const char* message;
    } cases[] = {
        {"Add", &listed, {133u}, nullptr},
        {"Sub", &listed, {}, "warning 9 0-3 Invalid keyword 'Sub'"},
        {"Bogus", &listed, {}, "warning 9 0-5 Unknown keyword 'Bogus'"},
        {"trigger2", &listed, {}, "warning 9 0-8 Unknown keyword 'trigger2'"},
        {"5", &listed, {}, "error 9 0-1 Unexpected: expected Identifier got Integer ('5')"},
        // A record without a list takes any registered word.
        {"Sub", &open, {136u}, nullptr},
    };
    for (const auto& c : cases) {
        // One ParseState serves all rows, since begin() clears the reports and replaces the
        // reader.
        s.begin(QString::fromLatin1(c.text));
        QVariant out;
        s.reader->parseKeyword(c.param, true, out);
        // A refused word must leave `out` without a value, not with a zero.
        EXPECT_EQ(out.isValid(), c.out.isValid()) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
        EXPECT_EQ(s.syntax.messages(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList())
            << c.text;
        // A refused word is consumed as well, so the reader doesn't get stuck on it.
        EXPECT_EQ(s.reader->token(), MToken::EndOfLine);
    }
}

TEST(Readers, HitFlags)
{
    // The letters combine as bits and case doesn't matter: F adds 8 to the 7 of MA, giving 15. In
    // "MA+-" the signs add 32 and 64, so 7 + 96 = 103 is still stored although the result is
    // false. "XY" reports just its first unknown letter, with the range of the whole word.
    const struct {
        const char* text;
        bool guard;
        bool result;
        unsigned char flags;
        const char* message;
    } cases[] = {
        {"MAF", false, true, 15, nullptr},
        {"ma", false, true, 7, nullptr},
        {"HM", false, true, 3, nullptr},
        {"MA+-", false, false, 103, "warning 9 0-4 '+' and '-' are mutually exclusive"},
        {"F", true, false, 0, "warning 9 0-1 Unknown hit flag 'F'"},
        {"XY", false, false, 0, "warning 9 0-2 Unknown hit flag 'X'"},
        {"+", false, true, 32, nullptr},
        {"", false, true, 0, nullptr},
    };
    for (const auto& c : cases) {
        ParseState s;
        s.begin(QString::fromLatin1(c.text));
        // Starts at a value that no row expects, so the rows with 0 prove that the reader writes
        // the flags even for an empty or refused text.
        unsigned char flags = 99;
        // The guard table has no F, so the letter accepted in "MAF" is unknown there.
        const bool result = c.guard
            ? s.reader->parseHitFlags(MHitFlags::guardLetters, MHitFlags::guardValues, 4, flags)
            : s.reader->parseHitFlags(MHitFlags::hitLetters, MHitFlags::hitValues, 8, flags);
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(flags, c.flags) << c.text;
        EXPECT_EQ(s.syntax.messages(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList())
            << c.text;
    }
}

TEST(Readers, HitAttributes)
{
    // Byte 0 holds the state letters, S as 1 and SCA as 7; each attribute after the comma takes
    // the next byte, with NA as 17, SP as 34 and AT as 72. A faulty state part or a repeated
    // attribute leaves byte 0 at 0 but keeps the attributes read. A bad attribute takes no byte,
    // so in "S, NAX, SP" the 34 moves up to byte 1.
    const struct {
        const char* text;
        unsigned char bytes[4];
        QStringList messages;
    } cases[] = {
        {"S, NA, SP", {1, 17, 34, 0}, {}},
        {"SCA, AT", {7, 72, 0, 0}, {}},
        {"S, NA, NA", {0, 17, 0, 0}, {QStringLiteral("warning 9 7-9 Hit attribute redeclaration")}},
        {"SX, NA", {0, 17, 0, 0}, {QStringLiteral("warning 9 0-2 Unknown hit attribute 'X'")}},
        {"SS", {0, 0, 0, 0}, {QStringLiteral("warning 9 0-2 Duplicate hit attribute 'S'")}},
        {"S, NAX, SP", {1, 34, 0, 0}, {QStringLiteral("warning 9 3-6 Invalid hit attribute 'NAX'")}},
        {"S, QA", {1, 0, 0, 0}, {QStringLiteral("warning 9 3-5 Unknown hit attribute 'QA'")}},
        {", NA", {0, 17, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        ParseState s;
        s.begin(QString::fromLatin1(c.text));
        // Zeroed beforehand, so that bytes the reader doesn't fill compare as 0.
        unsigned char attr[13] = {};
        s.reader->parseHitAttr(attr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(attr[i], c.bytes[i]) << c.text << " byte " << i;
        EXPECT_EQ(s.syntax.messages(), c.messages) << c.text;
        // Faults don't stop the reader: the rest of the line is still consumed.
        EXPECT_EQ(s.reader->token(), MToken::EndOfLine) << c.text;
    }
}

TEST(Readers, AllTwelveAttributesFit)
{
    ParseState s;
    s.begin(QStringLiteral("S,NA,NP,NT,SA,SP,ST,HA,HP,HT,AA,AP,AT"));
    // One byte for the state letters and twelve for the attributes. A full list uses the whole
    // array, so no zero byte marks its end.
    unsigned char attr[13] = {};
    s.reader->parseHitAttr(attr);
    EXPECT_EQ(attr[0], 1);
    // AT comes last in the text and must land in the final byte.
    EXPECT_EQ(attr[12], 72);
    EXPECT_TRUE(s.syntax.messages().isEmpty());
}

} // namespace
