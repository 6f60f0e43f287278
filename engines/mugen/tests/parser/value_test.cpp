/*
 * Checks how the text after a parameter's name is read into a value. A parameter description is
 * built by hand with record(), then parse() starts a new ParseState on the text and collects the
 * return value, the key, the stored value and the messages. The texts therefore begin with "=" or
 * with an index in parentheses, not with a name. Tests that need the reader itself afterwards, or
 * other arguments, call parseValue directly.
 */
#include "nodes/mvalue.h"
#include "parser/mhitattr.h"
#include "parser/mintfloat3.h"
#include "parser/mparaminfo.h"
#include "parser/parsestate.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using M = MOptionalValue;
// Stands for an optional part that was left out: "= 5" read with three parts gives 5, NoInt,
// NoInt.
const int NoInt = MValue::InvalidInt;

// Modes fill the optional slots from index 0; slots after the last given one keep what MParamInfo
// starts with.
MParamInfo record(quint16 type, std::initializer_list<M> modes = {}, quint32 flags = 0,
                  QVector<uint> list = {})
{
    MParamInfo p;
    p.type = type;
    p.flags = flags;
    int i = 0;
    for (M m : modes)
        p.optional[i++] = m;
    p.list = list;
    return p;
}

struct Result
{
    bool fits;
    uint key;
    QVariant value;
    QStringList messages;
};

// The key starts as 59 so that the index test can see which bits are added to it. Messages are
// copied out because the ParseState ends with the call.
Result parse(const MParamInfo& p, const char* text, const QList<QVariant>& defaults = {},
             int fileType = 10)
{
    ParseState s;
    s.begin(QString::fromLatin1(text));
    Result r;
    r.key = 59;
    r.fits = s.reader->parseValue(p, defaults, fileType, true, false, r.key, r.value);
    r.messages = s.syntax.messages();
    return r;
}

TEST(Values, Table)
{
    const MParamInfo int3 = record(16, {M::Required, M::Default, M::Default});
    // The shift binds tighter than the bar, so the maximum of 3 sits from bit 8 upwards. "=
    // 1,2,3,4" then keeps 1, 2, 3 and warns about the rest.
    const MParamInfo intvec = record(18, {}, MParamInfo::MaxFlag | 3 << 8);
    // The list limits which keywords are taken. 'Sub' is refused here but gives 136 in the row
    // with an empty list. The range 7-10 in its message runs from its first column to one past its
    // last.
    const MParamInfo keywords = record(8, {}, 0, {132, 133});
    const struct {
        const char* text;
        const MParamInfo param;
        QVariant value;
        QStringList messages;
    } cases[] = {
        {"= 5", int3, {QVariant(QList<QVariant>{5, NoInt, NoInt})}, {}},
        {"= 5,6,7", int3, {QVariant(QList<QVariant>{5, 6, 7})}, {}},
        {"= 1,2,3,4", intvec, {QVariant(QList<QVariant>{1, 2, 3})}, {"warning 4 3-9 Maximum of '3' reached"}},
        {"= ", intvec, {QVariant(QList<QVariant>{})}, {"warning 2 2-2 Unexpected token: expected Integer got End of Line"}},
        {"= Add, Sub, None, Bogus", keywords, {QVariant(QList<QVariant>{133u, 132u})},
         {"warning 9 7-10 Invalid keyword 'Sub'"}},
        {"= Sub", keywords, {}, {"warning 9 2-5 Invalid keyword 'Sub'"}},
        {"= Sub, Add", record(8), {QVariant(QList<QVariant>{136u, 133u})}, {}},
        {"= Add", record(7), {133u}, {}},
        {"= \"text\"", record(3), {QStringLiteral("text")}, {}},
        {"= Hello World ; c", record(44), {QStringLiteral("Hello World")}, {}},
        {"= stages\\a b.def ; c", record(5), {QStringLiteral("stages/a b.def")}, {}},
        {"= 12,25,2009", record(6), {QDate(2009, 12, 25)}, {}},
        {"= 12", record(14), {12}, {}},
        {"= 1.5", record(9), {1.5f}, {}},
        {"= MA", record(39), {7}, {}},
        {"= S, NA", record(38), {}, {}},
        {"= ~D, F ; c", record(41), {QStringLiteral("~D, F ")}, {}},
        {"= -1", record(33, {}, MParamInfo::NilFlag), {0}, {}},
        {"= -1, 5", record(33, {}, MParamInfo::NilFlag), {0}, {}},
        {"= 1", record(33), {0}, {"error 0 3-3 Expected 2 arguments, got 1"}},
        {"= 1,,3", record(34, {M::Required, M::Default, M::Required}), {0}, {}},
        {"= 1, Add", record(42, {}, 0, {133}), {133u}, {}},
        // The "=" match passes over the wrong token.
        {"5", record(14), {}, {"error 0 0-1 Unexpected: expected = got Integer ('5')"}},
    };
    for (const auto& c : cases) {
        const Result r = parse(c.param, c.text);
        // The stored MHitAttr is checked through its bytes, so the row's own value stays empty.
        // The assertion ends the test before an invalid value could be read.
        if (c.param.type == 38) {
            ASSERT_TRUE(r.value.isValid()) << c.text;
            EXPECT_EQ(r.value.value<MHitAttr>().bytes[1], 17) << c.text;
        } else {
            // Nothing stored is told apart from an empty value that was.
            EXPECT_EQ(r.value.isValid(), c.value.isValid()) << c.text;
            EXPECT_EQ(r.value, c.value) << c.text;
        }
        EXPECT_EQ(r.messages, c.messages) << c.text;
        // Holds for the rows with warnings and errors too: a complaint about the value does not
        // make the return value false.
        EXPECT_TRUE(r.fits);
    }
}

TEST(Values, Indexes)
{
    const MParamInfo indexed = record(14, {}, MParamInfo::IndexedFlag);
    Result r = parse(indexed, "(5) = 1");
    EXPECT_TRUE(r.fits);
    // The index is stored from bit 21 upwards and the top bit marks that there is one; the name's
    // 59 stays in the low bits.
    EXPECT_EQ(r.key, 59u | 0x80000000u | 5u << 21);
    EXPECT_TRUE(r.messages.isEmpty());
    for (const char* text : {"(512) = 1", "(1024) = 1", "(99999999999) = 1"}) {
        r = parse(indexed, text);
        EXPECT_FALSE(r.fits) << text;
        // A refused index leaves the mark set but no number, for 512 as well as for a number too
        // large for 32 bits.
        EXPECT_EQ(r.key, 59u | 0x80000000u) << text;
        ASSERT_EQ(r.messages.size(), 1) << text;
        EXPECT_TRUE(r.messages[0].contains(QLatin1String("Index out of range"))) << text;
    }
}

TEST(Values, PrefixLetters)
{
    // The accepted letters are packed into the flags, 's' from bit 8 and 'f' from bit 16.
    const MParamInfo sparkno =
        record(27, {}, MParamInfo::CharFlag | 's' << 8 | 'f' << 16);
    ParseState s;
    s.begin(QStringLiteral("= S5"));
    uint key = 1;
    QVariant value;
    s.reader->parseValue(sparkno, {}, 10, true, false, key, value);
    // The capital S matches the lower-case 's', and the report covers columns 2 to 3, the letter
    // alone.
    EXPECT_TRUE(s.syntax.reports.contains(QStringLiteral("ok 9 2-3")));
    EXPECT_TRUE(s.syntax.messages().isEmpty());
    // The same state is started again on a text without a letter. The number must still be read,
    // which the end of line reached below shows.
    s.begin(QStringLiteral("=  5"));
    value.clear();
    s.reader->parseValue(sparkno, {}, 10, true, false, key, value);
    EXPECT_TRUE(s.syntax.messages().isEmpty());
    EXPECT_EQ(s.reader->token(), MToken::EndOfLine);
}

TEST(Values, IntFloat3)
{
    const MParamInfo p = record(37, {M::Required, M::Required, M::Default, M::Default});
    // The third part is missing, so it takes the default at its own position: the 7 at index 2
    // ends up in f[1].
    const Result r = parse(p, "= 2, 1.5", {0, 0, 7, 9});
    ASSERT_TRUE(r.value.isValid());
    const MIntFloat3 v = r.value.value<MIntFloat3>();
    EXPECT_EQ(v.i, 2);
    EXPECT_FLOAT_EQ(v.f[0], 1.5f);
    EXPECT_EQ(v.f[1], 7);
}

TEST(Values, NothingStoredWithoutParseCode)
{
    ParseState s;
    s.begin(QStringLiteral("= 5"));
    uint key = 1;
    QVariant value;
    // The fourth argument is false here and true in parse(). The text is still read, but the value
    // must stay invalid.
    s.reader->parseValue(record(14), {}, 10, false, false, key, value);
    EXPECT_FALSE(value.isValid());
}

} // namespace
