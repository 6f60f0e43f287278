// The typed setters: each writes one parameter as one undo step, and the placement of new
// lines and blocks.
#include "document/documenttest.h"

#include "nodes/mgroup.h"
#include "nodes/mvalue.h"

#include <QTextBlock>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace DocumentTest;

namespace {

// One call of a typed setter, with the complete document text before and after it, so a stray
// change in another line fails the case too.
struct SetterCase
{
    const char* label;
    const char* before;
    std::function<void(MCodeDocument&)> set;
    const char* after;
};

// Lets the test framework print a case by its label instead of its raw bytes. It has to be in the
// namespace of the type to be found.
std::ostream& operator<<(std::ostream& out, const SetterCase& c)
{
    return out << c.label;
}

// Blocks and parameters are addressed by the key of their word, not by the word itself.
quint32 camera()
{
    return key("Camera");
}

quint32 infoKey()
{
    return key("Info");
}

class Setters : public testing::TestWithParam<SetterCase>
{
};

// A setter that changes the text must be undone by a single undo, even if it added a block header
// and a line. A setter that changes nothing must not leave an undo step behind.
TEST_P(Setters, WriteOneUndoStep)
{
    const SetterCase& c = GetParam();
    Document doc(MCodeFile::StageFile, QString::fromUtf8(c.before));
    // Taken before the setter runs, since the case without a change compares against it.
    const bool undoBefore = doc.isUndoAvailable();
    c.set(doc);
    EXPECT_EQ(doc.toPlainText().toStdString(), c.after);
    // Nothing was written, so an undo here would test nothing; only the undo state is compared.
    if (doc.toPlainText() == QString::fromUtf8(c.before)) {
        EXPECT_EQ(doc.isUndoAvailable(), undoBefore);
        return;
    }
    // Called just once: a setter that split its work into two steps would leave the text half
    // restored.
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.before));
}

// The last two arguments of a setter are the value and its default; a value equal to its default
// removes the line, or writes none. A new line goes beside the key that shares the most leading
// letters, in sorted order: boundleft lands between boundhigh and boundright. With no shared first
// letter it goes to the top of the block, so verticalfollow comes before startx although it sorts
// after it. Removing the last line leaves the break in front of it, hence the trailing one in the
// final case.
INSTANTIATE_TEST_SUITE_P(
    Document, Setters,
    testing::Values(
        SetterCase{"int rewrites the line", "[Camera]\nboundleft = -10\nboundright = 10",
                   [](MCodeDocument& d) { d.changeIntValue(camera(), key("boundleft"), -85, 0); },
                   "[Camera]\nboundleft = -85\nboundright = 10"},
        SetterCase{"int at its default removes the line", "[Camera]\nboundleft = -10\nboundright = 10",
                   [](MCodeDocument& d) { d.changeIntValue(camera(), key("boundleft"), 0, 0); },
                   "[Camera]\nboundright = 10"},
        SetterCase{"int at its default without a line does nothing", "[Camera]\nboundright = 10",
                   [](MCodeDocument& d) { d.changeIntValue(camera(), key("boundleft"), 0, 0); },
                   "[Camera]\nboundright = 10"},
        SetterCase{"int goes next to the nearest key", "[Camera]\nboundhigh = -25\nboundright = 10\nstartx = 0",
                   [](MCodeDocument& d) { d.changeIntValue(camera(), key("boundleft"), -85, 0); },
                   "[Camera]\nboundhigh = -25\nboundleft = -85\nboundright = 10\nstartx = 0"},
        SetterCase{"int before a key that sorts after it", "[Camera]\nboundright = 10\nstartx = 0",
                   [](MCodeDocument& d) { d.changeIntValue(camera(), key("boundleft"), -85, 0); },
                   "[Camera]\nboundleft = -85\nboundright = 10\nstartx = 0"},
        SetterCase{"int without a shared letter goes first", "[Camera]\nstartx = 0\nstarty = 0",
                   [](MCodeDocument& d) { d.changeIntValue(camera(), key("boundleft"), -85, 0); },
                   "[Camera]\nboundleft = -85\nstartx = 0\nstarty = 0"},
        SetterCase{"int in an empty block is appended", "[Camera]\n[Music]",
                   [](MCodeDocument& d) { d.changeIntValue(camera(), key("boundleft"), -85, 0); },
                   "[Camera]\nboundleft = -85\n[Music]"},
        SetterCase{"int creates the block", "[Music]\nbgvolume = 100",
                   [](MCodeDocument& d) { d.changeIntValue(camera(), key("boundleft"), -85, 0); },
                   "[Camera]\nboundleft = -85\n[Music]\nbgvolume = 100"},
        SetterCase{"real rewrites", "[Camera]\nverticalfollow = .2",
                   [](MCodeDocument& d) { d.changeRealValue(camera(), key("verticalfollow"), 0.5, 0.2); },
                   "[Camera]\nverticalfollow = 0.5"},
        SetterCase{"real at its default removes", "[Camera]\nverticalfollow = .2\nstartx = 0",
                   [](MCodeDocument& d) { d.changeRealValue(camera(), key("verticalfollow"), 0.2, 0.2); },
                   "[Camera]\nstartx = 0"},
        SetterCase{"real NaN always writes", "[Camera]\nstartx = 0",
                   [](MCodeDocument& d) {
                       // NaN is unequal even to itself, so the value never counts as being at its
                       // default, and the line is written although both arguments are the same.
                       const double nan = std::numeric_limits<double>::quiet_NaN();
                       d.changeRealValue(camera(), key("verticalfollow"), nan, nan);
                   },
                   "[Camera]\nverticalfollow = nan\nstartx = 0"},
        SetterCase{"string rewrites between quotes", "[Info]\nname = \"Old\"",
                   [](MCodeDocument& d) { d.changeStringValue(infoKey(), key("name"), QStringLiteral("Light House"), QString()); },
                   "[Info]\nname = \"Light House\""},
        SetterCase{"missing string is quoted", "[Info]\nname = \"Old\"",
                   [](MCodeDocument& d) { d.changeStringValue(infoKey(), key("displayname"), QStringLiteral("Light"), QString()); },
                   "[Info]\ndisplayname = \"Light\"\nname = \"Old\""},
        SetterCase{"missing ustring is not quoted", "[Info]\nname = \"Old\"",
                   [](MCodeDocument& d) { d.changeUStringValue(infoKey(), key("author"), QStringLiteral("Me"), QString()); },
                   "[Info]\nauthor = Me\nname = \"Old\""},
        SetterCase{"a quote and a line break stay inside the quoted value", "[Info]\nname = \"Old\"",
                   [](MCodeDocument& d) {
                       // Written as it is, this value would close its quotes early and start a
                       // [Camera] block. The quote becomes an apostrophe and the line break a
                       // space, so the value stays on one line.
                       d.changeStringValue(infoKey(), key("displayname"), QStringLiteral("a\"b\n[Camera]"), QString());
                   },
                   "[Info]\ndisplayname = \"a'b [Camera]\"\nname = \"Old\""},
        SetterCase{"a line break in an unquoted value adds no line", "[Info]\nname = \"Old\"",
                   [](MCodeDocument& d) { d.changeUStringValue(infoKey(), key("author"), QStringLiteral("a\r\nb"), QString()); },
                   "[Info]\nauthor = a b\nname = \"Old\""},
        SetterCase{"a line break in a new block adds no line", "",
                   [](MCodeDocument& d) { d.changeUStringValue(infoKey(), key("author"), QStringLiteral("a\nb"), QString()); },
                   "[Info]\nauthor = a b\n"},
        SetterCase{"point", "[StageInfo]\nzoffset = 190",
                   [](MCodeDocument& d) { d.changePointValue(key("StageInfo"), key("localcoord"), QPoint(640, 480), QPoint(320, 240)); },
                   "[StageInfo]\nlocalcoord = 640, 480\nzoffset = 190"},
        SetterCase{"point at its default", "[StageInfo]\nlocalcoord = 320, 240\nzoffset = 190",
                   [](MCodeDocument& d) { d.changePointValue(key("StageInfo"), key("localcoord"), QPoint(320, 240), QPoint(320, 240)); },
                   "[StageInfo]\nzoffset = 190"},
        SetterCase{"int vector", "[Shadow]\nintensity = 128",
                   [](MCodeDocument& d) {
                       // The three components share one line, joined by a comma and a space, and
                       // are compared with the default together.
                       d.changeVecValue(key("Shadow"), key("color"), {1, 2, 3}, {0, 0, 0});
                   },
                   "[Shadow]\ncolor = 1, 2, 3\nintensity = 128"},
        SetterCase{"float vector", "[Camera]\nstartx = 0",
                   [](MCodeDocument& d) { d.changeVecValue(camera(), key("startzoom"), {0.5, 1.5}, {1.0, 1.0}); },
                   "[Camera]\nstartx = 0\nstartzoom = 0.5, 1.5"},
        SetterCase{"vector at its default", "[Camera]\nstartx = 0\nstartzoom = 1,1",
                   [](MCodeDocument& d) { d.changeVecValue(camera(), key("startzoom"), {1.0, 1.0}, {1.0, 1.0}); },
                   "[Camera]\nstartx = 0\n"}),
    [](const testing::TestParamInfo<SetterCase>& info) { return caseName(info.param.label); });

// The block names the word of the block to be created; the parameter put into it is the same in
// each case, so only the place differs.
struct PlacementCase
{
    const char* label;
    const char* before;
    const char* block;
    const char* after;
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& c)
{
    return out << c.label;
}

class BlockPlacement : public testing::TestWithParam<PlacementCase>
{
};

TEST_P(BlockPlacement, NewBlockByItsWord)
{
    const PlacementCase& c = GetParam();
    Document doc(MCodeFile::StageFile, QString::fromUtf8(c.before));
    // The block does not exist yet, so setting the parameter creates header and line together. The
    // last argument keeps the line active; with false it would be commented out or removed, as the
    // tests further down show.
    doc.setValue(key(c.block), key("startx"), 14, 5, true);
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.after));
    // One undo takes back both the header and the line.
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.before));
}

// The new block goes in front of the first block whose word sorts after its own, even if the
// blocks are not sorted: Shadow passes Info and stops at StageInfo. Comment lines directly above
// that successor stay with it, up to the first line of the text. If no block sorts after the new
// one, as with Velocity, it goes above the first block but below the leading comments. Without any
// block it is added at the end.
INSTANTIATE_TEST_SUITE_P(
    Document, BlockPlacement,
    testing::Values(
        PlacementCase{"before the first block that sorts after it", "[Info]\n[StageInfo]\n[PlayerInfo]", "Camera",
                      "[Camera]\nstartx = 5\n[Info]\n[StageInfo]\n[PlayerInfo]"},
        PlacementCase{"in the middle", "[Info]\n[StageInfo]\n[PlayerInfo]", "Shadow",
                      "[Info]\n[Shadow]\nstartx = 5\n[StageInfo]\n[PlayerInfo]"},
        PlacementCase{"above the comments of its successor", "[Info]\n;the stage\n;---\n[StageInfo]", "Shadow",
                      "[Info]\n[Shadow]\nstartx = 5\n;the stage\n;---\n[StageInfo]"},
        PlacementCase{"after every block goes to the top below the leading comments",
                      ";lead\n;lead 2\n[Info]\n[StageInfo]\n[PlayerInfo]", "Velocity",
                      ";lead\n;lead 2\n[Velocity]\nstartx = 5\n[Info]\n[StageInfo]\n[PlayerInfo]"},
        PlacementCase{"comments up to the first line", ";a\n[StageInfo]", "Shadow", "[Shadow]\nstartx = 5\n;a\n[StageInfo]"},
        PlacementCase{"a document of comments gets it at its end", ";a\n;b", "Camera", ";a\n;b\n[Camera]\nstartx = 5\n"},
        PlacementCase{"an empty document", "", "Camera", "[Camera]\nstartx = 5\n"}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return caseName(info.param.label); });

TEST(DocumentSetValue, DisabledEmptyValueRemovesTheLine)
{
    Document doc(MCodeFile::StageFile, QStringLiteral("[Camera]\nstartx = 1\nstarty = 2"));
    // An empty value that is also disabled leaves nothing worth keeping as a comment, so the whole
    // line goes, together with its line break.
    doc.setValue(camera(), key("startx"), 3, QString(), false);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("[Camera]\nstarty = 2"));
}

TEST(DocumentSetValue, SameValueDisabledCommentsTheLineOut)
{
    Document doc(MCodeFile::StageFile, QStringLiteral("[Camera]\nstartx = 1"));
    doc.setValue(camera(), key("startx"), 14, doc.value(1)->value(), false);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("[Camera]\n;startx = 1"));
}

TEST(DocumentSetValue, RewritesTheLineInForce)
{
    Document doc(MCodeFile::StageFile, QStringLiteral("[Camera]\nstartx = 1\nstartx = 2"));
    // When a key occurs twice the later line counts, so 2 becomes 7 and the first line is left
    // alone.
    doc.changeIntValue(camera(), key("startx"), 7, 0);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("[Camera]\nstartx = 1\nstartx = 7"));
}

TEST(DocumentSetValue, EditingCursorEndsBehindANewBlock)
{
    Document doc(MCodeFile::StageFile, QStringLiteral("[Music]"));
    doc.changeIntValue(camera(), key("startx"), 7, 0);
    // The cursor stands behind the line break of the new block, at position 20, which is the start
    // of [Music].
    EXPECT_EQ(doc.cursor().position(), QStringLiteral("[Camera]\nstartx = 7\n").size());
}

} // namespace
