#include "nodes/mgroup.h"
#include "parser/mparaminfo.h"
#include "nodes/mvalue.h"
#include "nodes/nodedocument.h"

#include <QDate>
#include <QSize>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using NodeTest::Document;

namespace {

TEST(ValueMarkers, HoldTheirBits)
{
    EXPECT_EQ(MValue::InvalidKeyInt, 0xFFFFFFFFu);
    EXPECT_EQ(MValue::InvalidInt, std::numeric_limits<int>::min());
    quint32 bits;
    // Copying the bytes compares the exact bit pattern, which is that of the lowest finite float,
    // and avoids any rounding or conversion of the value.
    std::memcpy(&bits, &MValue::InvalidFloat, sizeof bits);
    EXPECT_EQ(bits, 0xFF7FFFFFu);
}

struct NameCase
{
    quint32 key;
    const char* name;
};

class ParameterName : public testing::TestWithParam<NameCase>
{
};

// Parses an ordinary line first and then swaps its key, so the name has to come from the key and
// not from the text "x" in the document.
TEST_P(ParameterName, FromKeyWord)
{
    NodeTest::useResources();
    Document doc;
    doc.fromString(QStringLiteral("[Data]\nx = 1"));
    MValue* value = doc.value(1);
    ASSERT_NE(value, nullptr);
    // The list order is key, parameter record, value. The record travels as a void pointer inside
    // the variant. Parser::value() adds a fourth entry, the enabled state, which is left out here.
    value->valueChanged(QVariantList{GetParam().key, QVariant::fromValue(static_cast<void*>(&MParamInfo::intParam)), 1});
    EXPECT_EQ(value->name(), QString::fromUtf8(GetParam().name));
}

// The low 21 bits hold the word's id, the index starts at bit 21 and the index type sits in the
// top two bits. So 75 | 3u << 21 | 1u << 30 is id 75, index 3, type 1, written "pal3", while type
// 2 puts the index in parentheses. Indexed words have their own ids: 44 is anim when plain but
// clsn1 with an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterName,
    testing::Values(NameCase{44, "anim"}, NameCase{45, "velset"}, NameCase{110, "sprpriority"},
                    NameCase{123, "trans"}, NameCase{131, "width"}, NameCase{59, "name"},
                    // An indexed key is the indexed word of its own id.
                    NameCase{75 | 3u << 21 | 1u << 30, "pal3"},
                    NameCase{44 | 2u << 21 | 2u << 30, "clsn1(2)"}));

struct TextCase
{
    const char* label;
    // Selects the format; the same variant type can read differently under another kind.
    quint32 kind;
    QVariant value;
    const char* text;
};

class ValueText : public testing::TestWithParam<TextCase>
{
};

// Builds no document, so it has to set up the resources itself before asking for text.
TEST_P(ValueText, AsDefinitionText)
{
    NodeTest::useResources();
    EXPECT_EQ(MValue::asString(nullptr, GetParam().kind, GetParam().value, QLatin1Char(',')),
              QString::fromUtf8(GetParam().text));
}

// Packed versions carry fields at bits 20 and 15 and below: 0x04300005 | 2u << 15 holds 3, 2 and 5
// and gives "vel3.2.5". The old date uses the same places for month, day and year, with the first
// two padded to two digits. A value that is not a number passes through as text. A keyword needs
// its node to be spelled out; without one, 0x20041 comes out as the decimal 131137.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueText,
    testing::Values(TextCase{"version 1.1", 20, QVariant(0x03000000u), "1.1"},
                    TextCase{"version 1.0", 20, QVariant(0x02000000u), "1.0"},
                    TextCase{"own engine", 20, QVariant(0x04008000u), "vel0.1.0"},
                    TextCase{"own engine fields", 20, QVariant(0x04300005u | 2u << 15), "vel3.2.5"},
                    TextCase{"old date", 20, QVariant(4u << 20 | 14u << 15 | 2001u), "04,14,2001"},
                    TextCase{"version not a number", 20, QVariant(QStringLiteral("1.0")), "1.0"},
                    TextCase{"local size", 21, QVariant(QSize(320, 240)), "320, 240"},
                    TextCase{"local point", 21, QVariant(QPoint(640, 480)), "640, 480"},
                    TextCase{"bool", 4, QVariant(true), "1"},
                    TextCase{"int pair", 15, QVariant(QPoint(3, -4)), "3, -4"},
                    TextCase{"int list", 18, QVariant(QVariantList{1, 2, 3}), "1, 2, 3"},
                    TextCase{"float pair", 10, QVariant(QPointF(0.5, 2)), "0.5, 2"},
                    TextCase{"date", 6, QVariant(QDate(2001, 4, 14)), "2001-04-14"},
                    TextCase{"keyword without node", 7, QVariant(0x20041u), "131137"}),
    [](const testing::TestParamInfo<TextCase>& info) { return NodeTest::caseName(info.param.label); });

// Counterpart of the last case above: with the node at hand the type id is turned back into its
// word, and value() gives that word too, not the number.
TEST(ValueText, KeywordThroughItsNode)
{
    Document doc;
    doc.fromString(QStringLiteral("[State 200, a]\ntype = ChangeState"));
    MValue* type = doc.value(1);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->asString(), QStringLiteral("ChangeState"));
    EXPECT_EQ(type->value(), QVariant(QStringLiteral("ChangeState")));
}

struct WriteCase
{
    const char* label;
    const char* text;   // the block; line 1 is the value written
    int operation;      // 0 setValue, 1 setName, 2 setIndex, 3 setEnabled
    QVariant argument;
    const char* result;
};

class LineWrite : public testing::TestWithParam<WriteCase>
{
};

TEST_P(LineWrite, RewritesItsLineAsOneEdit)
{
    Document doc;
    const QString before = QString::fromUtf8(GetParam().text);
    doc.fromString(before);
    MValue* value = doc.value(1);
    ASSERT_NE(value, nullptr);
    switch (GetParam().operation) {
    case 0:
        value->setValue(GetParam().argument);
        break;
    case 1:
        value->setName(GetParam().argument.toString());
        break;
    case 2:
        // PatternIndex is the form with the digits directly behind the word, so pal1 becomes pal7.
        value->setIndex(GetParam().argument.toUInt(), MValue::PatternIndex);
        break;
    default:
        value->setEnabled(GetParam().argument.toBool());
        break;
    }
    EXPECT_EQ(doc.text(), QString::fromUtf8(GetParam().result));
    // The node follows the text.
    ASSERT_NE(doc.value(1), nullptr);
    // The node is fetched again because a new name or index changes the key, and the parser then
    // allocates another node instead of reusing the old one. Its state must match the leading
    // semicolon in the text.
    EXPECT_EQ(doc.value(1)->isEnabled(), !doc.findBlockByNumber(1).text().startsWith(QLatin1Char(';')));
    doc.undo();
    EXPECT_EQ(doc.text(), before);
}

// What stands around the value stays: the comment behind it, the quotes of a string and the
// semicolon of a disabled line. Text given to an integer is written bare, so "var(1)" gets no
// quotes. Names are written in lower case. A run of line breaks becomes one space, as in
// "1\r\n\r\n2" to "1 2", and a quote inside a quoted string becomes an apostrophe.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineWrite,
    testing::Values(
        WriteCase{"int", "[Data]\nlife = 1000", 0, QVariant(900), "[Data]\nlife = 900"},
        WriteCase{"disabled", "[Camera]\n;sprpriority = 1", 0, QVariant(2), "[Camera]\n;sprpriority = 2"},
        WriteCase{"string quoted", "[Info]\nname = \"Kung Fu Man\"", 0, QVariant(QStringLiteral("KFM")),
                  "[Info]\nname = \"KFM\""},
        WriteCase{"string given to int", "[Data]\nlife = 1000", 0, QVariant(QStringLiteral("var(1)")),
                  "[Data]\nlife = var(1)"},
        WriteCase{"pair", "[Size]\nhead.pos = 1, 2", 0, QVariant(QPoint(-5, 90)), "[Size]\nhead.pos = -5, 90"},
        WriteCase{"comment kept", "[Data]\nlife = 1000 ; full", 0, QVariant(1), "[Data]\nlife = 1 ; full"},
        WriteCase{"name", "[Data]\nlife = 1000", 1, QVariant(QStringLiteral("Power")), "[Data]\npower = 1000"},
        WriteCase{"index", "[Files]\npal1 = a.act", 2, QVariant(7u), "[Files]\npal7 = a.act"},
        WriteCase{"disable", "[Camera]\nstartx = 0", 3, QVariant(false), "[Camera]\n;startx = 0"},
        WriteCase{"enable", "[Camera]\n;startx = 0", 3, QVariant(true), "[Camera]\nstartx = 0"},
        // Text that would add lines or end the quoted string early.
        WriteCase{"line break", "[Data]\nlife = 1000", 0, QVariant(QStringLiteral("1\n[Statedef 0]")),
                  "[Data]\nlife = 1 [Statedef 0]"},
        WriteCase{"carriage return", "[Data]\nlife = 1000", 0, QVariant(QStringLiteral("1\r\n\r\n2")),
                  "[Data]\nlife = 1 2"},
        WriteCase{"quote in string", "[Info]\nname = \"KFM\"", 0, QVariant(QStringLiteral("K\"F\nM")),
                  "[Info]\nname = \"K'F M\""},
        WriteCase{"line break in name", "[Data]\nlife = 1000", 1, QVariant(QStringLiteral("a\nb")),
                  "[Data]\na b = 1000"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return NodeTest::caseName(info.param.label); });

// Enabling a line that is already enabled must leave the text alone.
TEST(LineWrite, SameStateChangesNothing)
{
    Document doc;
    doc.fromString(QStringLiteral("[Camera]\nstartx = 0"));
    doc.value(1)->setEnabled(true);
    EXPECT_EQ(doc.text(), QStringLiteral("[Camera]\nstartx = 0"));
}

// The value is read directly after the call, with no return to an event loop in between, so it has
// to be up to date when setValue() returns.
TEST(LineWrite, StoresTheValueBeforeTheReparse)
{
    Document doc;
    doc.fromString(QStringLiteral("[Data]\nlife = 1000"));
    doc.value(1)->setValue(QVariant(5));
    EXPECT_EQ(doc.value(1)->asInt(), 5);
}

struct DefaultCase
{
    const char* label;
    // False passes a null node, which stands for a parameter that the block does not have.
    bool withNode;
    int value;
    int defaultValue;
    bool result;
    const char* text;
};

class WriteUnlessDefault : public testing::TestWithParam<DefaultCase>
{
};

// The static setValue() returns true just when there is no node and the value differs from the
// default. It adds no line itself then, so the caller has to.
TEST_P(WriteUnlessDefault, KeepsDefaultsOut)
{
    Document doc;
    doc.fromString(QStringLiteral("[Data]\nlife = 1000\npower = 3000"));
    KV::ValueCode* node = GetParam().withNode ? doc.value(1) : nullptr;
    EXPECT_EQ(MValue::setValue(node, GetParam().value, GetParam().defaultValue), GetParam().result);
    EXPECT_EQ(doc.text(), QString::fromUtf8(GetParam().text));
}

// With a node, 1000 against the default 1000 deletes the line and 5 rewrites it, both returning
// false because nothing is left to add. Without a node the text stays the same in either case.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteUnlessDefault,
    testing::Values(DefaultCase{"default deletes", true, 1000, 1000, false, "[Data]\npower = 3000"},
                    DefaultCase{"other rewrites", true, 5, 1000, false, "[Data]\nlife = 5\npower = 3000"},
                    DefaultCase{"no node adds", false, 5, 1000, true, "[Data]\nlife = 1000\npower = 3000"},
                    DefaultCase{"no node default", false, 1000, 1000, false,
                                "[Data]\nlife = 1000\npower = 3000"}),
    [](const testing::TestParamInfo<DefaultCase>& info) { return NodeTest::caseName(info.param.label); });

TEST(ValueLookup, NextAndPreviousStayInTheBlock)
{
    Document doc;
    doc.fromString(QStringLiteral("[Data]\nlife = 1\npower = 2\nlife = 3\n[Size]\nlife = 4"));
    MValue* first = doc.value(1);
    const quint32 life = first->key();
    const quint32 power = doc.value(2)->key();
    EXPECT_EQ(first->next(life), doc.value(3));
    EXPECT_EQ(first->next(power), doc.value(2));
    // As with the block lookup, further keys are alternatives that are tried when the earlier ones
    // match nothing.
    EXPECT_EQ(first->next(0x1234, power), doc.value(2));
    EXPECT_EQ(first->next(0x1234, 0x4321, life), doc.value(3));
    EXPECT_EQ(doc.value(3)->next(life), nullptr);
    EXPECT_EQ(doc.value(5)->previous(life), nullptr);
    EXPECT_EQ(doc.value(3)->previous(life), first);
    EXPECT_EQ(doc.value(3)->previous(0x1234, power), doc.value(2));
}

TEST(ValueLookup, KeysAndIndexes)
{
    Document doc;
    doc.fromString(QStringLiteral("[Files]\npal3 = a.act\ntrigger2 = 1"));
    EXPECT_EQ(doc.value(1)->index(), 3u);
    EXPECT_EQ(doc.value(1)->indexType(), MValue::PatternIndex);
    // The mask drops the index and its type, leaving the id of the word alone.
    EXPECT_EQ(doc.value(1)->key() & 0x1FFFFF, 75u);
    EXPECT_EQ(MValue::strToKey(QStringLiteral("pal3")), doc.value(1)->key());
    EXPECT_EQ(MValue::keyToStr(doc.value(2)->key()), QStringLiteral("trigger2"));
    // A word that is not registered gives the marker value, so callers must compare with
    // InvalidKeyInt before using a key.
    EXPECT_EQ(MValue::strToKey(QStringLiteral("no such word")), MValue::InvalidKeyInt);
}

} // namespace
