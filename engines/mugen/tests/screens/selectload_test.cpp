// The select definitions of both sets walked as the game starts: cells, table entries,
// portraits, the characters that are absent, and the DEF data the ladder and palettes need.
#include "support/gamefolder.h"
#include "support/screenpackrun.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mselectinfo.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"

#include "support/kvtest.h"

#include <QFile>
#include <QList>
#include <QPair>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Engine::MGameSystem;

// The game's characters as the flow makes them before a select screen.
void initChars(MGameSystem& game)
{
    // The table must exist before the select data is loaded, as the walk enters the characters in
    // it. A failed assertion leaves this helper but not the test that called it.
    ASSERT_TRUE(game.initCharacters());
    game.loadSelectData();
}

TEST(SelectLoad, EveryPresentCharacterGetsItsCellAndPortraitAndAbsentOnesAreLogged)
{
    const struct
    {
        QString set;
        QByteArray motif;
        // Whether at least one listed character has its DEF in the set. Both the table and the
        // portraits are held to it, so a walk that finds nothing cannot pass for the first set.
        bool anyPresent;
    } cases[] = {
        {KVTest::corpusPath(QString()), "data/system.def", true},
        // The 3S select names only a character of which the set has the storyboard.
        {KVTest::fixturePath(QString()), "data/3S/system.def", false},
    };
    for (const auto& c : cases) {
        FlowTest::ScreenpackRun run(c.set, c.motif);
        ASSERT_EQ(run.failure(), "") << run.errors();
        MGameSystem& game = run.block();
        initChars(game);
        const Engine::MSelectInfo& select = *game.selectInfo;
        const Engine::MCharacters& table = *game.characters;
        int present = 0;
        int absent = 0;
        for (int i = 0; i < select.cellCount(); ++i) {
            const Engine::MSelectCell& cell = *select.cell(i);
            // The file layer takes either separator and any letter case, as names are written.
            const bool exists = !cell.defFile.isEmpty()
                                && Engine::MFile::exists((game.gameFolder + cell.folder + cell.defFile).constData());
            // Checked in both directions: a cell has a table entry exactly when its DEF can be
            // found. Empty and random cells name no file and have negative indices, so they agree
            // as well.
            EXPECT_EQ(cell.charIndex >= 0, exists) << cell.folder.constData() << cell.defFile.constData();
            if (cell.charIndex < 0) {
                // Cells without a file name are blank or random, not absent characters, and must
                // not make the log check below run.
                absent += !cell.defFile.isEmpty();
                continue;
            }
            ++present;
            const Engine::MCharacter& entry = table.chars[cell.charIndex];
            // Cell and entry point at each other. This also shows that two cells do not share an
            // entry, which the count after the loop relies on.
            EXPECT_EQ(entry.cellIndex, i);
            EXPECT_EQ(QByteArray(entry.defFile), cell.defFile);
            EXPECT_NE(entry.availablePalettes, 0u) << cell.defFile.constData();
            // Palette numbers count from 1 to 12, unlike the bits of availablePalettes, which
            // start at 0.
            for (int p : entry.palDefaults)
                EXPECT_TRUE(p >= 1 && p <= 12) << cell.defFile.constData();
            EXPECT_GT(cell.localScale, 0.0f);
        }
        // With one entry per present cell, equal counts mean that absent characters left no
        // entries behind.
        EXPECT_EQ(present, table.count) << c.motif.constData();
        EXPECT_EQ(present > 0, c.anyPresent) << c.motif.constData();
        int portraits = 0;
        for (int i = 0; i < select.cellCount(); ++i)
            portraits += select.cell(i)->sprites != nullptr;
        EXPECT_EQ(portraits > 0, c.anyPresent) << c.motif.constData();
        if (absent) {
            const std::string log = [] {
                // One byte more than dump is told of, so the text still ends in a zero when the
                // log fills the buffer. Returning it through c_str() drops the unused tail.
                std::string text(64 * 1024 + 1, '\0');
                Engine::MLogger::clipboard()->dump(-1, &text[0], 64 * 1024);
                return std::string(text.c_str());
            }();
            EXPECT_NE(log.find("Error reading character file: "), std::string::npos) << c.motif.constData();
        }
    }
}

} // namespace

namespace {

// A select definition on a 2 x 3 grid in a game folder of its own, its characters' DEFs
// given as texts, walked on a bare game block.
class SmallSelect
{
public:
    // Writes the files and parses the layout but does not read the select definition; that waits
    // for walk(), so a test can check the failure. Results are not checked here, since fatal
    // assertions cannot be used in a constructor.
    SmallSelect(const QByteArray& characters, const QList<QPair<QString, QByteArray>>& defs,
                const QByteArray& options = "[Options]\narcade.maxmatches = 6,1, 2\nteam.maxmatches = 4\n")
        : m_folder(FlowTest::configText())
        , m_scope(m_folder.path())
    {
        // The options come in front of [Characters] as given, so an empty text makes a definition
        // without an [Options] group.
        m_folder.write(QStringLiteral("data/select.def"), options + "[Characters]\n" + characters);
        for (const auto& def : defs)
            m_folder.write(def.first, def.second);
        // Six cells, which is also the number of character lines that are read.
        const std::string layout = "[Select Info]\nrows = 2\ncolumns = 3\n";
        void* copy = std::malloc(layout.size());
        std::memcpy(copy, layout.data(), layout.size());
        Engine::MFile file;
        file.open(copy, layout.size(), true);
        Engine::MTextFile text;
        text.load(file, 0);
        text.selectSectionLocalized("Select Info");
        select.parse(text);
        // Set by hand, as the layout above does not name a definition. The bare name is found in
        // the data folder written above.
        select.selectFile = "select.def";
        table.init();
    }
    // The assets are loaded only if the definition could be read, so a failure leaves the messages
    // of the first step that failed. 320.0 is the width the cells' local scales refer to: a
    // character of 640 gets 320 / 640 = 0.5.
    bool walk() { return select.load() && select.loadAssets(table, 320.0); }
    std::string errors() const { return m_scope.errors(); }
    // The cell must hold a character: the -1 of an empty cell or the -2 of a random one would
    // index in front of the table.
    const Engine::MCharacter& entryOfCell(int cell) const { return table.chars[select.cell(cell)->charIndex]; }

    Engine::MSelectInfo select;
    Engine::MCharacters table;

private:
    // Declared before the scope, which is built from this folder's path and is destroyed first.
    FlowTest::GameFolder m_folder;
    FlowTest::BlockScope m_scope;
};

QPair<QString, QByteArray> def(const char* name, const QByteArray& text)
{
    // A line "k" in the select definition is looked up as chars/k/k.def, so the name serves as
    // both folder and file.
    return {QStringLiteral("chars/%1/%1.def").arg(QLatin1String(name)), text};
}

TEST(SelectLoad, PalettesDefaultsAndKeymapsFromTheDef)
{
    const struct
    {
        QByteArray text;
        // Bit n - 1 stands for palette n: pal1, pal3 and pal12 give 0x1 + 0x4 + 0x800 = 0x805. The
        // second case has no pal lines and still gets palettes 1 and 2.
        std::uint32_t palettes;
        // Without a [Palette Keymap] section the buttons map to 1, 2, 3. With the section, a
        // button it leaves out maps to 1, as c does in the second case.
        int keymap[3];
        // A default outside 1 to 12 is replaced by its own position: 3,0,13,12 becomes 3,2,3,12.
        int defaults[4];
        float localScale;
    } cases[] = {
        {"[Info]\nname = \"K\"\n[Files]\nsprite = k.sff\npal1 = a.act\npal3 = b.act\npal12 = c.act\n", 0x805, {1, 2, 3},
         {1, 2, 3, 4}, 1.0f},
        {"[Info]\npal.defaults = 3,0,13,12\nlocalcoord = 640,480\n[Palette Keymap]\na = 2\nb = 2\n[Files]\nsprite = k.sff\n",
         0x3, {2, 2, 1}, {3, 2, 3, 12}, 0.5f},
        // Without [Info]: palettes 1 to 4 and the 320 wide local space.
        {"[Files]\nsprite = k.sff\npal2 = x.act\n", 0x2, {1, 2, 3}, {1, 2, 3, 4}, 1.0f},
    };
    for (const auto& c : cases) {
        SmallSelect small("k\n", {def("k", c.text)});
        ASSERT_TRUE(small.walk()) << small.errors();
        ASSERT_EQ(small.table.count, 1);
        const Engine::MCharacter& k = small.entryOfCell(0);
        EXPECT_EQ(k.availablePalettes, c.palettes) << c.text.constData();
        // No palette has been taken yet after the walk, so the free ones equal the available ones.
        EXPECT_EQ(k.freePalettes, c.palettes);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(k.paletteKeymap[i], c.keymap[i]) << c.text.constData() << i;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(k.palDefaults[i], c.defaults[i]) << c.text.constData() << i;
        EXPECT_FLOAT_EQ(small.select.cell(0)->localScale, c.localScale);
        EXPECT_EQ(k.cellIndex, 0);
    }
}

TEST(SelectLoad, CellsTakeTheLinesInOrderUpToTheGrid)
{
    const QByteArray text = "[Info]\ndisplayname = \"Kay\"\n[Arcade]\nintro.storyboard = in.def\n[Files]\nsprite = k.sff\n";
    SmallSelect small("randomselect, stages/a.def, order=3\nk, stages/a.def, order = 2\nempty\nnobody\nk\nk\nk\n",
                      {def("k", text)});
    ASSERT_TRUE(small.walk()) << small.errors();
    // In the order of the lines: random is -2, "empty" and the unknown "nobody" are -1, and the
    // characters count up from 0. The same DEF named again gets an entry of its own, and the
    // seventh line finds no cell.
    const int expected[6] = {-2, 0, -1, -1, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(small.select.cell(i)->charIndex, expected[i]) << i;
    // Lines past the grid are not read.
    EXPECT_EQ(small.table.count, 3);
    const Engine::MCharacter& k = small.entryOfCell(1);
    EXPECT_STREQ(small.select.cell(1)->displayName, "Kay");
    EXPECT_STREQ(k.introStoryboard, "in.def");
    EXPECT_STREQ(k.stage, "stages/a.def");
    EXPECT_EQ(k.includeStage, 3);
    // order = 2 is kept as 1, counted from zero.
    EXPECT_EQ(k.orderIndex, 1);
    // The random cell's options do not carry over; neither does the first k's stage.
    EXPECT_EQ(small.entryOfCell(5).orderIndex, 0);
    EXPECT_EQ(small.entryOfCell(5).includeStage, 0);
    EXPECT_EQ(small.table.arcadeMaxMatches[0], 6);
    // The blank after the comma in "6,1, 2" does not disturb the third number.
    EXPECT_EQ(small.table.arcadeMaxMatches[2], 2);
    EXPECT_EQ(small.table.teamMaxMatches[0], 4);
}

TEST(SelectLoad, FaultsOfTheDefinitionEndTheWalkWithTheirMessage)
{
    const struct
    {
        QByteArray options;
        QByteArray characters;
        QByteArray def;
        // The whole error text, so a second message after the first fault would fail the case. The
        // cases with an empty DEF also fix the order: a missing option or a bad order is reported
        // before the DEF is found to lack [Files].
        std::string message;
    } cases[] = {
        {"", "k\n", "[Files]\nsprite = k.sff\n", "Could not locate Options group.\n"},
        {"[Options]\nteam.maxmatches = 1\n", "k\n", "", "Missing [Options] arcade.maxmatches.\n"},
        {"[Options]\narcade.maxmatches = 1\n", "k\n", "", "Missing [Options] team.maxmatches.\n"},
        {"[Options]\narcade.maxmatches = 1\nteam.maxmatches = 1\n", "k\n", "[Info]\nname = \"K\"\n",
         "Missing [Files] section in k.def\n"},
        {"[Options]\narcade.maxmatches = 1\nteam.maxmatches = 1\n", "k\n", "[Files]\nanim = k.air\n",
         "Missing sprite parameter in k.def\n"},
        {"[Options]\narcade.maxmatches = 1\nteam.maxmatches = 1\n", "k, s.def, order=x\n", "",
         "Order parameter must be a numeric value: k, s.def, order=x\n"},
    };
    for (const auto& c : cases) {
        // A new folder, scope and table per case, so no messages carry over.
        SmallSelect small(c.characters, {def("k", c.def)}, c.options);
        EXPECT_FALSE(small.walk()) << c.message;
        EXPECT_EQ(small.errors(), c.message);
    }
}

TEST(SelectLoad, AMissingSelectDefinitionIsReported)
{
    FlowTest::GameFolder folder(FlowTest::configText());
    FlowTest::BlockScope scope(folder.path());
    Engine::MSelectInfo select;
    // Neither a layout nor a table is set up: a missing file has to be noticed before either is
    // needed.
    select.selectFile = "none.def";
    EXPECT_FALSE(select.load());
    // Two messages in this order, the file search's own and then the select screen's.
    EXPECT_EQ(scope.errors(), "Can't find file none.def\nCouldn't find file for selection screen: none.def\n");
}

} // namespace
