/*
 * Checks reading a SubItem from comma-separated text, writing it back and carrying it in a
 * QVariant. The parameterised cases also pin down what a failed parse leaves in the item.
 */
#include "kv/media/subitem.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char* text;
    bool ok;
    KV::SubItem result;
};

class SubItemParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(SubItemParse, ReadsTwoNumbers)
{
    const ParseCase& c = GetParam();
    // The item starts at -7 in both fields, a value no case parses to, so a -7 afterwards proves
    // that parse did not write that field.
    KV::SubItem item{-7, -7};
    EXPECT_EQ(KV::SubItem::parse(QString::fromLatin1(c.text), item), c.ok) << c.text;
    EXPECT_EQ(item.group, c.result.group) << c.text;
    EXPECT_EQ(item.number, c.result.number) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    SubItem, SubItemParse,
    ::testing::Values(ParseCase{"9000 , 1", true, {9000, 1}}, ParseCase{"0,0", true, {0, 0}},
                      ParseCase{"-1,-2", true, {-1, -2}},
                      // Wrong number of parts: untouched.
                      ParseCase{"9000", false, {-7, -7}}, ParseCase{"1,2,3", false, {-7, -7}},
                      ParseCase{"", false, {-7, -7}},
                      // A bad group leaves 0, a bad number keeps the group.
                      ParseCase{"a,1", false, {0, -7}}, ParseCase{",1", false, {0, -7}},
                      ParseCase{"5,x", false, {5, 0}}, ParseCase{"5,", false, {5, 0}},
                      ParseCase{"99999999999,1", false, {0, -7}}));

TEST(SubItem, TravelsInVariantsAndAsText)
{
    const KV::SubItem item{9000, 1};
    const QVariant value = QVariant::fromValue(item);
    EXPECT_EQ(value.value<KV::SubItem>(), item);
    EXPECT_EQ(item.toString(), QStringLiteral("9000,1"));
    KV::SubItem back;
    // Parsing the text form must restore an equal item, so toString and parse have to change
    // together.
    EXPECT_TRUE(KV::SubItem::parse(item.toString(), back));
    EXPECT_EQ(back, item);
}

} // namespace
