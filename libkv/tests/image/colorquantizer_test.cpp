/*
 * Checks the palettes an octree quantizer builds from small synthetic images. A test hands an
 * image to processImage() and then reads the 256-entry table with getColorTable(). Images with few
 * colours must come through exactly, larger ones must stay within the limit given to the
 * constructor. The last test rebuilds a palette by hand from the static tree functions and
 * compares the two tables.
 */
#include "kv/image/colorquantizer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Unused entries are recognised by being (0, 0, 0, 0), so a fully transparent black that belongs
// to the palette would not be counted.
int entriesUsed(const KV::RGBA (&table)[256])
{
    return int(std::count_if(std::begin(table), std::end(table), [](const KV::RGBA& c) { return c != KV::RGBA(0, 0, 0, 0); }));
}

bool contains(const KV::RGBA (&table)[256], const KV::RGBA& colour)
{
    return std::find(std::begin(table), std::end(table), colour) != std::end(table);
}

} // namespace

TEST(ColorQuantizer, KeepsFewColoursExactly)
{
    QImage image(8, 4, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 128), qRgba(1, 2, 3, 255)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, colours[(x + y) % 3]);
    KV::ColorQuantizer quantizer(255, 8);
    EXPECT_TRUE(quantizer.processImage(image));
    KV::RGBA table[256];
    quantizer.getColorTable(table);
    EXPECT_EQ(entriesUsed(table), 3);
    EXPECT_TRUE(contains(table, KV::RGBA(255, 0, 0, 255)));
    EXPECT_TRUE(contains(table, KV::RGBA(0, 255, 0, 128)));
    EXPECT_TRUE(contains(table, KV::RGBA(1, 2, 3, 255)));
    // Depth first in child order: the darkest colour comes first.
    EXPECT_EQ(table[0], KV::RGBA(1, 2, 3, 255));
}

TEST(ColorQuantizer, ReducesToTheLimit)
{
    QImage image(64, 64, QImage::Format_RGB32);
    // x and y go into separate channels, so no two of the 4096 pixels share a colour, and the
    // quantizer has to merge heavily to get down to 16.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    KV::ColorQuantizer quantizer(16, 8);
    quantizer.processImage(image);
    KV::RGBA table[256];
    quantizer.getColorTable(table);
    EXPECT_LE(entriesUsed(table), 16);
    EXPECT_GT(entriesUsed(table), 1);
}

TEST(ColorQuantizer, LargeAreasDoNotOverflowTheSums)
{
    // 3000 x 3000 white pixels sum to more than 2^31 per channel.
    QImage image(3000, 3000, QImage::Format_ARGB32);
    // 9,000,000 pixels times 255 is 2,295,000,000, above the 2,147,483,647 a signed 32-bit sum can
    // hold.
    image.fill(qRgba(255, 255, 255, 255));
    KV::ColorQuantizer quantizer(255, 8);
    quantizer.processImage(image);
    KV::RGBA table[256];
    quantizer.getColorTable(table);
    EXPECT_EQ(table[0], KV::RGBA(255, 255, 255, 255));
}

// Runs of one colour are added at once; the table is the one pixel-by-pixel adding gives,
// reductions included.
TEST(ColorQuantizer, RunsOfOneColourGiveThePixelByPixelTable)
{
    QImage image(97, 31, QImage::Format_ARGB32);
    quint32 seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width();) {
            // The fixed start value and the unsigned wrap-around give the same image on every run.
            // The first step gives 3429651764: colour (85, 108, 204) and, with remainder 2 modulo
            // 9, a run of 3 pixels.
            seed = seed * 1103515245u + 12345u;
            const QRgb colour = qRgba(int(seed >> 8) & 0xFF, int(seed >> 16) & 0xFF, int(seed >> 24), 255);
            for (int run = int(seed % 9) + 1; run > 0 && x < image.width(); --run, ++x)
                image.setPixel(x, y, colour);
        }
    }
    KV::ColorQuantizer quantizer(40, 8);
    quantizer.processImage(image);
    KV::RGBA fast[256];
    quantizer.getColorTable(fast);

    // The tree starts out empty and addColor() creates the root through the reference. The caller
    // owns it and deletes it below.
    KV::OctreeNode* root = nullptr;
    int leaves = 0;
    KV::OctreeNode* reducible[8] = {};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            KV::ColorQuantizer::addColor(root, uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)), uchar(qAlpha(c)), 8,
                                         0, leaves, reducible);
            // Reduction comes after each pixel, as soon as there are more than 40 leaves, so
            // reductions mix with adding. The second condition ends the loop when no list has a
            // node left to reduce.
            while (leaves > 40 && std::any_of(std::begin(reducible), std::end(reducible), [](auto* n) { return n; }))
                KV::ColorQuantizer::reduceTree(8, leaves, reducible);
        }
    }
    KV::RGBA slow[256] = {};
    std::fill(std::begin(slow), std::end(slow), KV::RGBA(0, 0, 0, 0));
    int count = 0;
    KV::ColorQuantizer::getPaletteColors(root, slow, count);
    delete root;
    // More than 20 entries in use make sure that the comparison below is not between two nearly
    // empty tables. It covers all 256 entries, the unused ones included.
    EXPECT_GT(entriesUsed(fast), 20);
    EXPECT_TRUE(std::equal(std::begin(fast), std::end(fast), std::begin(slow)));
}
