// The select screen's layout and the lines of a select definition.
#include "support/gamefolder.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mselectinfo.h"
#include "engine/screens/mselectline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Engine::MSelectLine;

// Single lines of a select definition are parsed and compared with the kind, stage and numbers
// they should give, or with the error text they should leave. The layout test works one level up:
// a [Select Info] text goes through the file and text classes into the select info, whose cells
// are then filled by hand to look up a cursor position. The tests share no state, and a section
// has to be selected before the layout is parsed.
TEST(SelectLine, StagesAndOptions)
{
    const struct
    {
        const char* line;
        MSelectLine::Kind kind;
        const char* stage;
        // 3 as soon as a stage is named, 0 without one, for "random" or when includestage=0 says
        // so.
        int includeStage;
        // The written order less one, capped at 29: order=31 and order=99 both give 29, while
        // order=0 gives -1. Without the option it is 0, the same as order=1.
        int order;
    } cases[] = {
        {"kfm", MSelectLine::Character, "", 0, 0},
        {"kfm, stages/kfm.def", MSelectLine::Character, "stages/kfm.def", 3, 0},
        {"kfm, random", MSelectLine::Character, "random", 0, 0},
        {"kfm, stages/kfm.def, includestage=0", MSelectLine::Character, "stages/kfm.def", 0, 0},
        {"kfm, stages/kfm.def, order=0", MSelectLine::Character, "stages/kfm.def", 3, -1},
        {"kfm, stages/kfm.def, ORDER = 1", MSelectLine::Character, "stages/kfm.def", 3, 0},
        {"kfm, stages/kfm.def, order=31", MSelectLine::Character, "stages/kfm.def", 3, 29},
        {"kfm, stages/kfm.def, order=99, music=a.mp3", MSelectLine::Character, "stages/kfm.def", 3, 29},
        {"RandomSelect, stages/x.def, order=3", MSelectLine::RandomSelect, "stages/x.def", 3, 2},
        {"EMPTY", MSelectLine::Empty, "", 0, 0},
    };
    for (const auto& c : cases) {
        MSelectLine line;
        ASSERT_TRUE(line.parse(c.line)) << c.line;
        EXPECT_EQ(line.kind, c.kind) << c.line;
        EXPECT_EQ(line.stage, c.stage) << c.line;
        EXPECT_EQ(line.includeStage, c.includeStage) << c.line;
        EXPECT_EQ(line.orderIndex, c.order) << c.line;
    }
}

TEST(SelectLine, FaultsNameTheLineAndTheKey)
{
    const struct
    {
        const char* line;
        // A key runs up to the next '=', so "music, order=2" is faulted as one key named "music,
        // order". An empty value, as in "boss=", gets the same message as a missing '='.
        const char* message;
    } cases[] = {
        {"kfm, s.def, music", "\n[Characters]: On line: kfm, s.def, music\n-- Param music missing '='"},
        {"kfm, s.def, order=x", "Order parameter must be a numeric value: kfm, s.def, order=x\n"},
        {"kfm, s.def, boss=", "\n[Characters]: On line: kfm, s.def, boss=\n-- Param boss missing '='"},
        {"kfm, s.def, colour=3", "\n[Characters]: On line: kfm, s.def, colour=3\n-- Unknown flag: colour"},
        {"kfm, s.def, music, order=2", "\n[Characters]: On line: kfm, s.def, music, order=2\n-- Unknown flag: music, order"},
    };
    for (const auto& c : cases) {
        // A new scope for each line, so the errors compared below come from this parse.
        FlowTest::BlockScope scope{QString()};
        MSelectLine line;
        EXPECT_FALSE(line.parse(c.line)) << c.line;
        // rfind from position 0 matches at the start alone: the message must come first, but more
        // text may follow it.
        EXPECT_EQ(scope.errors().rfind(c.message, 0), 0u) << scope.errors();
    }
}

TEST(SelectLine, ABossCountsFromOne)
{
    MSelectLine line;
    ASSERT_TRUE(line.parse("kfm, s.def, boss=1"));
    EXPECT_EQ(line.bossIndex, 0);
}

TEST(SelectInfo, LayoutDefaultsAndTheGrid)
{
    const std::string text = "[Select Info]\nrows = 2\ncolumns = 5\nfadein.time = -5\np1.cursor.startcell = 2,4\n"
                             "cell.random.switchtime = 0\n";
    void* copy = std::malloc(text.size());
    std::memcpy(copy, text.data(), text.size());
    Engine::MFile file;
    // The heap copy is handed over with true and not freed here afterwards.
    file.open(copy, text.size(), true);
    Engine::MTextFile definition;
    ASSERT_TRUE(definition.load(file, 0));
    ASSERT_TRUE(definition.selectSectionLocalized("Select Info"));
    Engine::MSelectInfo select;
    ASSERT_TRUE(select.parse(definition));
    // Times below one are raised to one: -5 here and 0 for the random cell below.
    EXPECT_EQ(select.fadeInTime, 1);
    EXPECT_EQ(select.cellRandomSwitchTime, 1);
    EXPECT_EQ(select.sides[0].startRow, 2);
    EXPECT_EQ(select.sides[0].startColumn, 4);
    // The text has no keys for the portrait, face and name spacing, so these are the defaults.
    EXPECT_EQ(select.portrait.spriteGroup, 9000);
    EXPECT_EQ(select.portrait.spriteIndex, 0);
    EXPECT_EQ(select.sides[1].face.spriteIndex, 1);
    EXPECT_EQ(select.sides[1].nameSpacing.y, 14);
    ASSERT_EQ(select.cellCount(), 10);
    EXPECT_EQ(select.cell(3)->charIndex, -1);
    select.cell(7)->charIndex = 4;
    Engine::MPoint point{9, 9};
    select.cursorForChar(4, point);
    // Cell 7 in rows of 5 is column 7 % 5 = 2, row 7 / 5 = 1.
    EXPECT_EQ(point.x, 2);
    EXPECT_EQ(point.y, 1);
    // No cell holds character 5, so the point must keep its 9, a column this grid does not have.
    Engine::MPoint untouched{9, 9};
    select.cursorForChar(5, untouched);
    EXPECT_EQ(untouched.x, 9);
}

} // namespace
