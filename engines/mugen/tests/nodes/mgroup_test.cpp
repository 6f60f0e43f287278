/*
 * Exercises block headers and the lines beneath them: reading names and numbers, rewriting
 * headers, and looking up, adding and removing values. A typical test loads a short text into a
 * Document, whose parser turns lines into nodes, fetches the block by line number with group(),
 * and compares the node's answers or the whole text after an edit. The table-driven suites keep
 * their inputs and expected texts in a case struct. The rewrite and removal tests also undo once
 * and expect the first text back, so an operation that touches several lines must still be one
 * undo step.
 */
#include "nodes/mgroup.h"
#include "parser/mgroupinfo.h"
#include "nodes/mvalue.h"
#include "nodes/nodedocument.h"

#include <gtest/gtest.h>

#include <memory>

using NodeTest::Document;

namespace {

struct HeaderCase
{
    const char* label;
    const char* text; // the header is on the last line
    const char* name;
    const char* displayName;
};

class HeaderName : public testing::TestWithParam<HeaderCase>
{
};

// Compares the accessors and the equally named properties with one expected pair, so that
// property() cannot drift away from name() and displayName().
TEST_P(HeaderName, NameAndDisplayName)
{
    Document doc(MCodeFile::NoFile);
    doc.fromString(QString::fromUtf8(GetParam().text));
    const MGroup* group = doc.group(doc.blockCount() - 1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name(), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(group->displayName(), QString::fromUtf8(GetParam().displayName));
    EXPECT_EQ(group->property(QStringLiteral("Name")).toString(), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(group->property(QStringLiteral("DisplayName")).toString(),
              QString::fromUtf8(GetParam().displayName));
}

// The comment above supplies the name when a numbered header has none: "[State 200]" under ";
// Walk" is Walk, while "[State 200, Hit me]" keeps its own. A keyword block such as [Data] ignores
// the comment and is named by its keyword. The display name puts the number first, as in "200 -
// Walk", and is the bare number when there is no name. A language prefix moves behind the name, in
// brackets.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderName,
    testing::Values(HeaderCase{"number and comment", "; Stand\n[Statedef 200]", "Stand", "200 - Stand"},
                    HeaderCase{"number alone", "[Statedef 200]", "", "200"},
                    HeaderCase{"number and name", "; other\n[State 200, Hit me]", "Hit me", "200 - Hit me"},
                    HeaderCase{"number and empty name", "; Walk\n[State 200]", "Walk", "200 - Walk"},
                    HeaderCase{"keyword only", "; ignored\n[Data]", "Data", "Data"},
                    HeaderCase{"language prefix", "[ja.Info]", "Info [ja]", "Info [ja]"},
                    HeaderCase{"name only", "[BG sky]", "sky", "sky"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return NodeTest::caseName(info.param.label); });

struct RewriteCase
{
    const char* label;
    const char* text;
    // When set, argument holds decimal text that the test converts with toInt() before the call.
    bool number; // setNumber(n) instead of setName
    const char* argument;
    const char* result;
};

class HeaderRewrite : public testing::TestWithParam<RewriteCase>
{
};

// A header must keep its form through a rewrite: the new name or number replaces the old one and
// the rest of the header and the lines below stay, apart from the normalised spelling of the
// keyword.
TEST_P(HeaderRewrite, KeepsTheKindOfBlock)
{
    Document doc(MCodeFile::NoFile);
    const QString before = QString::fromUtf8(GetParam().text);
    doc.fromString(before);
    MGroup* group = doc.group(0);
    ASSERT_NE(group, nullptr);
    if (GetParam().number)
        group->setNumber(QByteArray(GetParam().argument).toInt());
    else
        group->setName(QString::fromUtf8(GetParam().argument));
    EXPECT_EQ(doc.text(), QString::fromUtf8(GetParam().result));
    // A single undo has to restore the text exactly, also where setName() has put in a whole new
    // comment line, as it does for [Data].
    doc.undo();
    EXPECT_EQ(doc.text(), before);
}

// Parts that a form cannot hold are left out: a name given to "[Statedef 200]" does not appear in
// the line, and a number given to "[BG sky]" changes nothing. Rewriting a definition writes the
// keyword as StateDef, even if it was spelled Statedef before. In the last case the line break in
// the name becomes a space, so the result is still one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderRewrite,
    testing::Values(
        RewriteCase{"controller name", "[State 200, a]\ntype = ChangeState", false, "Turn",
                    "[State 200, Turn]\ntype = ChangeState"},
        RewriteCase{"controller empty name", "[State 200, a]", false, "", "[State 200]"},
        RewriteCase{"controller number", "[State 200, a]", true, "300", "[State 300, a]"},
        RewriteCase{"definition name unwritten", "[Statedef 200]", false, "Turn", "[StateDef 200]"},
        RewriteCase{"definition number", "[Statedef 200]", true, "210", "[StateDef 210]"},
        RewriteCase{"name form number ignored", "[BG sky]", true, "5", "[BG sky]"},
        RewriteCase{"background element", "[BG sky]", false, "clouds", "[BG clouds]"},
        RewriteCase{"background controller", "[BGCtrl wave]", false, "sea", "[BGCtrl sea]"},
        RewriteCase{"background controller definition", "[BGCtrlDef wave]", false, "sea",
                    "[BGCtrlDef sea]"},
        RewriteCase{"keyword only names its comment", "[Data]", false, "Core", "; Core\n[Data]"},
        RewriteCase{"name cannot add a line", "[State 200, a]", false, "x]\n[Data", "[State 200, x] [Data]"}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return NodeTest::caseName(info.param.label); });

// Feeds valueChanged() the shapes of variant that the parser passes for headers: a list of name
// and number, a bare string, and a bare integer. The shape decides the form, and a part that is
// not passed keeps its last value: after "c" the number is still 7, and after 9 the name is still
// "c".
TEST(HeaderRefresh, FormFollowsTheParser)
{
    Document doc(MCodeFile::NoFile);
    doc.fromString(QStringLiteral("[State 200, a]"));
    MGroup* group = doc.group(0);
    group->valueChanged(QVariantList{QStringLiteral("b"), 7});
    EXPECT_EQ(group->headerForm(), MGroup::NumberAndNameForm);
    EXPECT_EQ(group->headerName(), QStringLiteral("b"));
    EXPECT_EQ(group->number(), 7);
    group->valueChanged(QStringLiteral("c"));
    EXPECT_EQ(group->headerForm(), MGroup::NameForm);
    EXPECT_EQ(group->number(), 7);
    group->valueChanged(9);
    EXPECT_EQ(group->headerForm(), MGroup::NumberForm);
    EXPECT_EQ(group->headerName(), QStringLiteral("c"));
    EXPECT_EQ(group->number(), 9);
    // A header without number.
    group->valueChanged(QVariantList{QStringLiteral("d"), MValue::InvalidInt});
    // InvalidInt in the list stands for a missing number, so the form falls back to NameForm and
    // the display name is "d" with no number in front.
    EXPECT_EQ(group->headerForm(), MGroup::NameForm);
    EXPECT_EQ(group->displayName(), QStringLiteral("d"));
}

// The prefix is read up to its terminator: a one-byte empty string is not read past.
TEST(LanguagePrefix, CopiedUpToTheTerminator)
{
    Document doc(MCodeFile::NoFile);
    doc.fromString(QStringLiteral("[Info]\n[Info]\n[Info]"));
    const char* prefixes[] = {"", "j", "ja", "jax"};
    // At most two characters are kept, so "jax" is cut to "ja", while shorter prefixes stay as
    // they are.
    const char* expected[] = {"", "j", "ja", "ja"};
    for (int i = 0; i < 4; ++i) {
        // The buffer is exactly as long as the text and its terminator, one byte for "". A read of
        // a fixed two characters would leave the allocation, where a memory checker can notice it.
        const std::unique_ptr<char[]> exact(new char[std::strlen(prefixes[i]) + 1]);
        std::strcpy(exact.get(), prefixes[i]);
        // This node is made directly and not by the document's parser, so the test holds it and
        // has to release it itself.
        auto* group = KV::CodeParser::allocateNode<MGroup>(doc.findBlockByNumber(0), nullptr, 1u,
                                                           exact.get(), 0u);
        EXPECT_EQ(group->langPrefix(), QString::fromLatin1(expected[i])) << prefixes[i];
        group->release();
    }
    // A null prefix is accepted as well and reads as an empty string.
    auto* group = KV::CodeParser::allocateNode<MGroup>(doc.findBlockByNumber(0), nullptr, 1u, nullptr, 0u);
    EXPECT_EQ(group->langPrefix(), QString());
    group->release();
}

TEST(BlockLookup, LastLineOfAKeyWins)
{
    Document doc(MCodeFile::NoFile);
    doc.fromString(QStringLiteral("[Data]\nlife = 1\npower = 2\nlife = 3\npal2 = a\n[Size]\nlife = 4"));
    const MGroup* data = doc.group(0);
    const quint32 life = doc.value(1)->key();
    const quint32 power = doc.value(2)->key();
    EXPECT_EQ(data->valueFromKeyInt(life), doc.value(3));
    EXPECT_EQ(data->valueFromKeyInt(power), doc.value(2));
    // Further keys are alternatives: 0x1234 matches no line here, so the result comes from the key
    // after it. A lookup in which no key matches gives null.
    EXPECT_EQ(data->valueFromKeyInt(0x1234, power), doc.value(2));
    EXPECT_EQ(data->valueFromKeyInt(0x1234, 0x4321, life), doc.value(3));
    EXPECT_EQ(data->valueFromKeyInt(0x1234), nullptr);
    // Indexed values only under their indexed key.
    EXPECT_EQ(data->valueFromKeyInt(75), nullptr);
    // strToKey() packs the index into the key beside the word's id 75, so the key of pal2 differs
    // from plain 75 and the two lookups above and here cannot be mixed up.
    EXPECT_EQ(data->valueFromKeyInt(MValue::strToKey(QStringLiteral("pal2"))), doc.value(4));
}

struct RemoveCase
{
    const char* label;
    // True spares the last line with the key, which is the one valueFromKeyInt() returns; false
    // removes them all.
    bool keepLast;
    const char* result;
};

class RemoveValues : public testing::TestWithParam<RemoveCase>
{
};

// Removal covers the repeated lines of a key, not just the one the key was read from, and ends at
// the block: "life = 4" under [Size] survives in both cases.
TEST_P(RemoveValues, OneUndoStep)
{
    Document doc(MCodeFile::NoFile);
    const QString before = QStringLiteral("[Data]\nlife = 1\npower = 2\nlife = 3\n[Size]\nlife = 4");
    doc.fromString(before);
    doc.group(0)->removeValue(doc.value(1)->key(), GetParam().keepLast);
    EXPECT_EQ(doc.text(), QString::fromUtf8(GetParam().result));
    // Without keepLast two separate lines have gone, yet one undo must bring both back.
    doc.undo();
    EXPECT_EQ(doc.text(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveValues,
    testing::Values(RemoveCase{"keep last", true, "[Data]\npower = 2\nlife = 3\n[Size]\nlife = 4"},
                    RemoveCase{"all", false, "[Data]\npower = 2\n[Size]\nlife = 4"}),
    [](const testing::TestParamInfo<RemoveCase>& info) { return NodeTest::caseName(info.param.label); });

TEST(RemoveValues, SeveralKeysInOneStep)
{
    Document doc(MCodeFile::NoFile);
    const QString before = QStringLiteral("[Data]\nlife = 1\npower = 2\nattack = 3\nlife = 4");
    doc.fromString(before);
    doc.group(0)->removeValues({doc.value(1)->key(), doc.value(3)->key()});
    // The last line's deletion leaves the line break before it.
    EXPECT_EQ(doc.text(), QStringLiteral("[Data]\npower = 2\n"));
    doc.undo();
    EXPECT_EQ(doc.text(), before);
}

struct InsertCase
{
    const char* label;
    const char* text;
    int index; // -1: addValue
    bool enabled;
    const char* result;
    // The line on which the returned node must sit.
    int resultLine;
};

class InsertValues : public testing::TestWithParam<InsertCase>
{
};

// The returned pointer is compared with the node the document holds on that line, so the call must
// hand back the live node of the new line, already parsed, and not a temporary one.
TEST_P(InsertValues, WritesTheLine)
{
    Document doc(MCodeFile::NoFile);
    doc.fromString(QString::fromUtf8(GetParam().text));
    MGroup* group = doc.group(0);
    KV::ValueCode* made = GetParam().index < 0
                              ? group->addValue(QStringLiteral("power"), QStringLiteral("3000"), GetParam().enabled)
                              : group->insertValue(unsigned(GetParam().index), QStringLiteral("power"),
                                                   QStringLiteral("3000"), GetParam().enabled);
    EXPECT_EQ(doc.text(), QString::fromUtf8(GetParam().result));
    EXPECT_EQ(made, doc.node(GetParam().resultLine));
}

// The index counts the values of the block, so 0 writes directly below the header and 1 goes above
// the second value. An index past the end, such as 5 with one value, appends. Appending goes
// behind the last value or the header and before a blank line, so the gap to the next block is
// kept. A disabled line is written with a semicolon in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertValues,
    testing::Values(
        InsertCase{"above first", "[Camera]\nstartx = 1\nstarty = 2", 0, true,
                   "[Camera]\npower = 3000\nstartx = 1\nstarty = 2", 1},
        InsertCase{"above second", "[Camera]\nstartx = 1\nstarty = 2", 1, true,
                   "[Camera]\nstartx = 1\npower = 3000\nstarty = 2", 2},
        InsertCase{"past the end disabled", "[Camera]\nstartx = 1\n\n[Data]", 5, false,
                   "[Camera]\nstartx = 1\n;power = 3000\n\n[Data]", 2},
        InsertCase{"append", "[Camera]\nstartx = 1", -1, true, "[Camera]\nstartx = 1\npower = 3000", 2},
        InsertCase{"empty block", "[Camera]\n\n[Data]", -1, true, "[Camera]\npower = 3000\n\n[Data]", 1},
        InsertCase{"definition line", "[Statedef 200]\ntype = S", 0, true, "[Statedef 200]\npower = 3000\ntype = S", 1},
        InsertCase{"definition without values", "[Statedef 200]\n[State 200, a]\ntype = Turn", -1, true,
                   "[Statedef 200]\npower = 3000\n[State 200, a]\ntype = Turn", 1}),
    [](const testing::TestParamInfo<InsertCase>& info) { return NodeTest::caseName(info.param.label); });

// Here the parameter is given as a key number, and the written word comes from the registry: 0x8E
// is written as starty and 0x8F as verticalfollow. The value with a line break is joined by a
// space, so it cannot open a [Data] block.
TEST(InsertValues, ByKeyWritesTheRegisteredSpelling)
{
    Document doc(MCodeFile::NoFile);
    doc.fromString(QStringLiteral("[Camera]\nstartx = 1"));
    doc.group(0)->insertValue(0u, 0x8Eu, QStringLiteral("2"), true);
    doc.group(0)->addValue(0x8Fu, QStringLiteral("0.2\n[Data]"), true);
    EXPECT_EQ(doc.text(), QStringLiteral("[Camera]\nstarty = 2\nstartx = 1\nverticalfollow = 0.2 [Data]"));
}

// A NoFile document gives its block no parameter set, so even a parameter that is written in the
// block, such as startx, is not reachable as a property.
TEST(BlockProperties, WithoutSetOnlyTheNames)
{
    Document doc(MCodeFile::NoFile);
    doc.fromString(QStringLiteral("[Camera]\nstartx = 1"));
    EXPECT_EQ(doc.group(0)->propertyNames(), (QStringList{QStringLiteral("DisplayName"), QStringLiteral("Name")}));
    EXPECT_FALSE(doc.group(0)->property(QStringLiteral("startx")).isValid());
}

// Needs a CharFile document, since the set that lists the parameters depends on the kind of file.
TEST(BlockProperties, ParametersOfTheCachedSet)
{
    Document doc(MCodeFile::CharFile);
    doc.fromString(QStringLiteral("[Info]\nname = \"KFM\"\nauthor = \"me\"\nname = \"Kung Fu Man\""));
    MGroup* info = doc.group(0);
    ASSERT_NE(info->info(), nullptr);
    const QStringList names = info->propertyNames();
    // The block's own two properties come first and the parameters of the set follow. Both
    // "DisplayName" and "displayname" are in the list, so names must be compared with their case.
    EXPECT_EQ(names.mid(0, 2), (QStringList{QStringLiteral("DisplayName"), QStringLiteral("Name")}));
    EXPECT_TRUE(names.contains(QStringLiteral("author")));
    EXPECT_TRUE(names.contains(QStringLiteral("displayname")));
    // Lower-case name is the parameter, read from the last of its two lines, whereas Name is the
    // name of the block itself.
    EXPECT_EQ(info->property(QStringLiteral("name")).toString(), QStringLiteral("Kung Fu Man"));
    EXPECT_EQ(info->property(QStringLiteral("Name")).toString(), QStringLiteral("Info"));
    EXPECT_FALSE(info->property(QStringLiteral("versiondate")).isValid());

    // Writing goes to the same line that reading uses, the last one. The first name line stays
    // "KFM", and the quotes are put back around the new text.
    info->setProperty(QStringLiteral("name"), QStringLiteral("KFM2"));
    EXPECT_EQ(doc.text(), QStringLiteral("[Info]\nname = \"KFM\"\nauthor = \"me\"\nname = \"KFM2\""));
    // A parameter the block does not have is not added.
    info->setProperty(QStringLiteral("versiondate"), QStringLiteral("1,1,2001"));
    EXPECT_EQ(doc.text(), QStringLiteral("[Info]\nname = \"KFM\"\nauthor = \"me\"\nname = \"KFM2\""));
}

} // namespace
