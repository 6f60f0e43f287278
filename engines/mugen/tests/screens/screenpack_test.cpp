// The real screenpacks of both sets: their screens, fight screens, selects and fonts as the
// files give them, and the one whose sprites are not in its folder.
#include "support/screenpackrun.h"

#include "engine/flow/mgamesystem.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mselectinfo.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

namespace {

TEST(Screenpack, RealScreenpacksLoadWithTheirFightScreensSelectsAndFonts)
{
    const struct
    {
        QString set;
        QByteArray motif;
        int rows, columns;
        const char* firstItem;
        int menuX, width;
    } cases[] = {
        {KVTest::fixturePath(QString()), "data/3S/system.def", 25, 22, "ARCADE", 160, 320},
        {KVTest::corpusPath(QString()), "data/system.def", 13, 22, "Arcade", 159, 320},
        {KVTest::corpusPath(QString()), "data/nf/system.def", 3, 11, "NEVILLE BOX", 640, 1280},
    };
    for (const auto& c : cases) {
        FlowTest::ScreenpackRun run(c.set, c.motif);
        ASSERT_EQ(run.failure(), "") << c.motif.constData() << "\n" << run.errors();
        const Engine::MGameSystem& s = run.block();
        ASSERT_NE(s.motif, nullptr);
        EXPECT_TRUE(s.motif->loaded) << c.motif.constData();
        ASSERT_NE(s.fightScreen, nullptr) << c.motif.constData();
        EXPECT_NE(s.fightScreen->sprites, nullptr);
        ASSERT_NE(s.selectInfo, nullptr);
        EXPECT_EQ(s.selectInfo->rows, c.rows) << c.motif.constData();
        EXPECT_EQ(s.selectInfo->columns, c.columns) << c.motif.constData();
        EXPECT_STREQ(s.motif->titleScreen.itemNames[0], c.firstItem);
        EXPECT_EQ(s.motif->titleScreen.menuPos.x, c.menuX);
        EXPECT_EQ(int(s.motifLocalCoord.width), c.width);
        int fonts = 0;
        for (const Engine::MFont* font : s.motifFonts)
            fonts += font != nullptr;
        EXPECT_GT(fonts, 0) << c.motif.constData();
        EXPECT_NE(s.motif->titleBG, nullptr) << c.motif.constData();
    }
}

// Its "system.sff" is not in its folder: the name resolves in the game's data folder, to
// another screenpack's sprites, which lack its title background's.
TEST(Screenpack, AScreenpackWithoutItsSpritesTakesTheGamesDataFolder)
{
    FlowTest::ScreenpackRun run(KVTest::corpusPath(QString()), "data/rebrotfighter/system.def");
    EXPECT_EQ(run.failure(), "Exit with an error.\n");
    EXPECT_NE(run.block().motifSprites, nullptr);
    EXPECT_EQ(run.block().motif->spriteFile, "system.sff");
    EXPECT_EQ(run.errors(), "Error loading TitleBG\nError loading system data: data/rebrotfighter/system.def\n");
}

} // namespace
