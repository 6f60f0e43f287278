/*
 * Exports a small sprite set to a temporary folder and checks the written definition text and the
 * files beside it. One helper builds the same two sprites and palette for each test, so the
 * expected strings depend on its numbers. The first test also imports its own output, which ties
 * writer and reader together; the others cover the .def layout and the list of paths that failed.
 */
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprites.h"

#include "kv/core/rgba.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives a null string, so it shows up as a text mismatch. Reading
// without QIODevice::Text keeps any \r\n visible to the comparisons.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Palette 1,1 and sprites 0,0 and 0,1 sharing one indexed image.
void fill(MSprites& sprites)
{
    KV::RGBA colours[256];
    // Red rises while green falls, so no two entries are equal; entry 5, used by the image below,
    // is (5, 250, 7).
    for (int i = 0; i < 256; ++i)
        colours[i] = KV::RGBA(uchar(i), uchar(255 - i), 7, 255);
    MPalette* palette = sprites.paletteList()->insertAt(0, colours, KV::NoShare, 1, 1);
    QImage image(3, 2, QImage::Format_Indexed8);
    image.fill(5);
    MSprite::Properties properties;
    properties.palette = palette;
    properties.x = -4;
    properties.y = 9;
    MSprite* a = sprites.insert(0, properties, QImage(), KV::Share);
    a->setImage(image, KV::Share);
    // The same properties object is reused, so the second sprite keeps the palette and the offset
    // -4,9 and differs only in index and flags.
    properties.index = 1;
    properties.flags = 1;
    MSprite* b = sprites.insert(1, properties, QImage(), KV::Share);
    b->setImage(image, KV::Share);
}

TEST(SpriteExport, OwnDefinition)
{
    QTemporaryDir dir;
    MSprites sprites(10);
    fill(sprites);
    // Equality must hold although index and flags differ; the single 0-0.png expected below rests
    // on it.
    ASSERT_TRUE(sprites.sprite(0)->isEqualTo(sprites.sprite(1)));
    QStringList failed;
    EXPECT_TRUE(sprites.exportToFiles(dir.filePath("x.kve"), -1, nullptr, &failed));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("1-1.act")));
    EXPECT_TRUE(QFile::exists(dir.filePath("0-0.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("0-1.png")));
    const QString text = readText(dir.filePath("x.kve"));
    // The whole text is compared, so key order, blank lines and \n endings are all fixed here.
    EXPECT_EQ(text,
              ";0 always import the palette, 1 import only if all colors doesn't match to any existing palette\n"
              "noDuplicatePal = 0\n"
              "\n[PaletteDef]\ngroup = 1\nnumber = 1\nfile = 1-1.act\n"
              "\n[SpriteDef]\ngroup = 0\nimage = 0\nxaxis = -4\nyaxis = 9\nflags = 0\npalette = 1,1\nfile = 0-0.png\n"
              "\n[SpriteDef]\ngroup = 0\nimage = 1\nxaxis = -4\nyaxis = 9\nflags = 1\npalette = 1,1\nfile = 0-0.png\n");

    MSprites back(10);
    back.importFromFiles(dir.filePath("x.kve"), -1, MSprites::ReplaceConflict, nullptr);
    ASSERT_EQ(back.count(), 2u);
    ASSERT_EQ(back.paletteList()->count(), 1u);
    EXPECT_EQ(back.sprite(1)->properties().flags, 1);
    EXPECT_EQ(back.sprite(0)->offset(), QPoint(-4, 9));
    EXPECT_EQ(back.sprite(0)->palette(), back.paletteList()->at(0));
    // Two sections naming one file share one image, and the whole import is one undo step.
    EXPECT_TRUE(back.sprite(0)->isEqualTo(back.sprite(1)));
    // QImage::pixel returns a colour rather than an index, so this compares the result after the
    // palette is applied.
    EXPECT_EQ(back.sprite(0)->image(MSprite::AssignedPalette).pixel(1, 1),
              sprites.sprite(0)->image(MSprite::AssignedPalette).pixel(1, 1));
    back.undo();
    EXPECT_EQ(back.count(), 0u);
    EXPECT_EQ(back.paletteList()->count(), 0u);

    // Skipping conflicts adds nothing; inserting them adds everything again.
    MSprites again(10);
    again.importFromFiles(dir.filePath("x.kve"), -1, MSprites::ReplaceConflict, nullptr);
    again.importFromFiles(dir.filePath("x.kve"), -1, MSprites::SkipConflict, nullptr);
    EXPECT_EQ(again.count(), 2u);
    // The second copy is added beside the first: 2 + 2 sprites and 1 + 1 palettes.
    again.importFromFiles(dir.filePath("x.kve"), -1, MSprites::InsertConflict, nullptr);
    EXPECT_EQ(again.count(), 4u);
    EXPECT_EQ(again.paletteList()->count(), 2u);
}

TEST(SpriteExport, SpriteMakerDefinition)
{
    QTemporaryDir dir;
    MSprites sprites(10);
    sprites.setVersionWord(0x02000000);
    fill(sprites);
    // With 32 colours the used range is written as 0,31 and the removed range as 32,255.
    sprites.paletteList()->palette(0)->setColorCount(32);
    ASSERT_TRUE(sprites.exportToFiles(dir.filePath("x.def"), 0, nullptr));
    const QString text = readText(dir.filePath("x.def"));
    EXPECT_TRUE(text.startsWith("[Output]\r\n;filename = x.sff\r\n\r\n[Option]\r\n"));
    EXPECT_TRUE(text.contains("[Pal]\r\n1,1, 1-1.act, 0,31\r\n"));
    EXPECT_TRUE(text.contains("\r\n[Sprite]\r\n\r\n[Option]\r\nsprite.removecolors = 32,255\r\n\r\n[Sprite]\r\n"
                              "0,0, 0-0.png, -4,9 ? usepal = 1,1\r\n"));
    // Only this sprite has flags = 1, hence the extra decompressonload line in its option block.
    EXPECT_TRUE(text.contains("[Option]\r\nsprite.decompressonload = 1\r\nsprite.removecolors = 32,255\r\n\r\n"
                              "[Sprite]\r\n0,1, 0-0.png, -4,9 ? usepal = 1,1\r\n"));
    // Only "def" in lower case is the sprite-maker definition.
    ASSERT_TRUE(sprites.exportToFiles(dir.filePath("y.DEF"), -1, nullptr));
    EXPECT_TRUE(readText(dir.filePath("y.DEF")).startsWith(";0 always import"));
}

TEST(SpriteExport, ReportsFilesThatFail)
{
    QTemporaryDir dir;
    MSprites sprites(10);
    fill(sprites);
    // A folder where the image file should go makes that file fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir("0-0.png"));
    QStringList failed;
    EXPECT_FALSE(sprites.exportToFiles(dir.filePath("x.kve"), -1, nullptr, &failed));
    // Both sprites refer to this image, yet its path is expected once.
    EXPECT_EQ(failed, QStringList{dir.filePath("0-0.png")});
    // The list still holds the earlier path, so the next check passes only if the export replaces
    // the old contents.
    EXPECT_FALSE(sprites.exportToFiles(dir.filePath("missing/x.kve"), -1, nullptr, &failed));
    EXPECT_EQ(failed, QStringList{dir.filePath("missing/x.kve")});
}

} // namespace
