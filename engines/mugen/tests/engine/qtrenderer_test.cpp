// The parallax warp of perspective layers.
#include "engine/platform/qtrenderer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 4 by 2 indexed image whose pixel (x, y) is 10 y + x.
QImage sample()
{
    QImage image(4, 2, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, i / 2);
    image.setColorTable(table);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.scanLine(y)[x] = uchar(10 * y + x);
    return image;
}

std::vector<int> row(const QImage& image, int y)
{
    std::vector<int> values;
    for (int x = 0; x < image.width(); ++x)
        values.push_back(image.constScanLine(y)[x]);
    return values;
}

} // namespace

TEST(Parallax, NeutralValuesLeaveTheImage)
{
    QImage image = sample();
    const qint64 key = image.cacheKey();
    Engine::QtRenderer::parallax(image, 1, 1, 0, 0, 1, 0.5f);
    EXPECT_EQ(image.cacheKey(), key);
    // Anchor 0 with nothing else set goes through the warp, which then copies every pixel.
    Engine::QtRenderer::parallax(image, 1, 1, 0, 0, 1, 0);
    EXPECT_NE(image.cacheKey(), key);
    EXPECT_EQ(image, sample());
    EXPECT_EQ(image.colorTable(), sample().colorTable());
}

TEST(Parallax, WarpsRowByRow)
{
    struct Case
    {
        float scaleTop, scaleBottom, offsetTop, offsetBottom, topScale, anchor;
        std::vector<int> row0, row1;
    };
    const Case cases[] = {
        // The top shifted by a quarter of the width wraps round; the bottom, halfway to an
        // unshifted edge, by an eighth (truncated toward zero).
        {1, 1, 0.25f, 0, 1, 0.5f, {3, 0, 1, 2}, {10, 10, 11, 12}},
        // The top twice as wide around its middle: every other column, wrapping; lower rows
        // are divided by a growing q.
        {1, 1, 0, 0, 2, 0.5f, {2, 0, 2, 0}, {10, 10, 12, 13}},
        // Scales of 0 count as 1.
        {0, 0, 0.25f, 0, 1, 0.5f, {3, 0, 1, 2}, {10, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topScale * 10 + c.offsetTop);
        QImage image = sample();
        Engine::QtRenderer::parallax(image, c.scaleTop, c.scaleBottom, c.offsetTop, c.offsetBottom, c.topScale,
                                     c.anchor);
        EXPECT_EQ(row(image, 0), c.row0);
        EXPECT_EQ(row(image, 1), c.row1);
    }
}

TEST(Parallax, ThirtyTwoBitPixelsAndBadImages)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0xff102030);
    image.setPixel(1, 0, 0xff405060);
    Engine::QtRenderer::parallax(image, 1, 1, 0.5f, 0, 1, 0.5f);
    EXPECT_EQ(image.pixel(0, 0), 0xff405060u);
    EXPECT_EQ(image.pixel(1, 0), 0xff102030u);
    QImage null;
    Engine::QtRenderer::parallax(null, 2, 1, 0, 0, 1, 0);
    EXPECT_TRUE(null.isNull());
    QImage mono(3, 3, QImage::Format_Mono);
    mono.fill(1);
    const QImage before = mono;
    Engine::QtRenderer::parallax(mono, 2, 1, 0, 0, 1, 0);
    EXPECT_EQ(mono, before);
}
