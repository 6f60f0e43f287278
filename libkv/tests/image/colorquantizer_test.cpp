#include "kv/image/colorquantizer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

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
    image.fill(qRgba(255, 255, 255, 255));
    KV::ColorQuantizer quantizer(255, 8);
    quantizer.processImage(image);
    KV::RGBA table[256];
    quantizer.getColorTable(table);
    EXPECT_EQ(table[0], KV::RGBA(255, 255, 255, 255));
}
