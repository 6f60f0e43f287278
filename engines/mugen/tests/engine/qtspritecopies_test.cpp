// The painter's premultiplied copies of large indexed sprites: made once a colour table has
// lasted a frame, dropped with the table or the bitmap, and the same colours as the indexed
// image.
#include "engine/platform/qtspritecopies.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

QImage indexed(int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar((x / 3 + y * 7) % 256);
    return image;
}

void fillTable(QRgb* table, int shift)
{
    for (int i = 0; i < 256; ++i)
        table[i] = i == 0 ? 0u : qRgba((i + shift) % 256, 255 - i, i / 2, i % 3 == 0 ? 128 : 255);
}

QImage converted(const QImage& bitmap, const QRgb* table)
{
    QImage view = bitmap;
    view.setColorTable(QVector<QRgb>(table, table + 256));
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(QtSpriteCopies, MadeOnceATableLastsAFrame)
{
    Engine::QtSpriteCopies copies;
    const QImage big = indexed(512, 256);
    QRgb table[256];
    fillTable(table, 0);
    copies.beginFrame();
    EXPECT_EQ(copies.find(big, table), nullptr);
    EXPECT_EQ(copies.find(big, table), nullptr);
    copies.beginFrame();
    const Engine::QtSpriteCopy* copy = copies.find(big, table);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->image, converted(big, table));
    EXPECT_EQ(copies.find(big, table), copy);

    // A fade changes the table every frame: nothing is converted.
    for (int frame = 1; frame <= 3; ++frame) {
        copies.beginFrame();
        fillTable(table, frame);
        EXPECT_EQ(copies.find(big, table), nullptr) << frame;
    }
    copies.beginFrame();
    copy = copies.find(big, table);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->image, converted(big, table));

    copies.forget(&big);
    copies.beginFrame();
    EXPECT_EQ(copies.find(big, table), nullptr);
}

TEST(QtSpriteCopies, SmallAndTrueColourBitmapsAreDrawnAsTheyAre)
{
    Engine::QtSpriteCopies copies;
    const QImage small = indexed(255, 256);
    const QImage trueColour = indexed(512, 512).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRgb table[256];
    fillTable(table, 0);
    for (int frame = 0; frame < 3; ++frame) {
        copies.beginFrame();
        EXPECT_EQ(copies.find(small, table), nullptr);
        EXPECT_EQ(copies.find(trueColour, table), nullptr);
    }
}

// The visible part: the box of the pixels that are not fully transparent, none for a bitmap
// that is transparent throughout.
TEST(QtSpriteCopies, KnowTheirVisiblePart)
{
    Engine::QtSpriteCopies copies;
    QImage bitmap(400, 300, QImage::Format_Indexed8);
    bitmap.fill(0);
    bitmap.scanLine(40)[30] = 5;
    bitmap.scanLine(200)[350] = 7;
    QImage clear(400, 300, QImage::Format_Indexed8);
    clear.fill(0);
    QRgb table[256];
    fillTable(table, 0);
    for (int frame = 0; frame < 2; ++frame) {
        copies.beginFrame();
        copies.find(bitmap, table);
        copies.find(clear, table);
    }
    copies.beginFrame();
    ASSERT_NE(copies.find(bitmap, table), nullptr);
    EXPECT_EQ(copies.find(bitmap, table)->visible, QRect(QPoint(30, 40), QPoint(350, 200)));
    ASSERT_NE(copies.find(clear, table), nullptr);
    EXPECT_TRUE(copies.find(clear, table)->visible.isEmpty());
}

// Past the budget the copy drawn longest ago goes; it is made again when drawn again.
TEST(QtSpriteCopies, TheBudgetDropsTheOldest)
{
    Engine::QtSpriteCopies copies;
    // 2048 x 2048 premultiplied: 16 MB a copy, four fit the budget.
    std::vector<QImage> bitmaps(5, indexed(2048, 2048));
    for (QImage& bitmap : bitmaps)
        bitmap.detach();
    QRgb table[256];
    fillTable(table, 0);
    for (int frame = 0; frame < 2; ++frame) {
        copies.beginFrame();
        for (QImage& bitmap : bitmaps)
            copies.find(bitmap, table);
    }
    EXPECT_EQ(copies.bytes(), Engine::QtSpriteCopies::ByteBudget);
    copies.beginFrame();
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(copies.find(bitmaps[std::size_t(i)], table), nullptr) << i;
    const Engine::QtSpriteCopy* again = copies.find(bitmaps[0], table);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->image, converted(bitmaps[0], table));
    EXPECT_EQ(copies.bytes(), Engine::QtSpriteCopies::ByteBudget);
    copies.clear();
    EXPECT_EQ(copies.bytes(), 0u);
}

} // namespace
