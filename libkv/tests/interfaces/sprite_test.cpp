/*
 * Checks how ImageSprite places its image on an aligned canvas whose size is origin plus extent,
 * with the image's top-left at origin minus axis. Most cases draw a numbered image, so
 * expectPlaced can tell from each canvas pixel which source pixel landed there. Further cases
 * cover clipping, 32-bit pixels, null results and the share mode that setImage passes on.
 */
#include "support/imagesprite.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using KVTest::ImageSprite;

// A 10 x 8 indexed image whose pixel (x, y) holds 1 + x + 10 * y.
QImage numberedImage()
{
    // Values run from 1 at (0, 0) to 80 at (9, 7), so no image pixel can be mistaken for the 0
    // expected on bare canvas.
    QImage image(10, 8, QImage::Format_Indexed8);
    image.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        image.setColor(i, qRgb(i, 0, 0));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint(1 + x + 10 * y));
    return image;
}

// Whether the canvas holds the numbered image with its top-left at `at` and zeros
// elsewhere.
void expectPlaced(const QImage& canvas, QPoint at)
{
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const int ix = x - at.x();
            const int iy = y - at.y();
            const bool inside = ix >= 0 && ix < 10 && iy >= 0 && iy < 8;
            // A fatal failure leaves only this helper, so a misplaced image reports its first
            // wrong pixel and the calling test goes on.
            ASSERT_EQ(canvas.pixelIndex(x, y), inside ? 1 + ix + 10 * iy : 0) << x << "," << y;
        }
}

TEST(SpriteAligned, PlacesTheImageAtOriginMinusAxis)
{
    ImageSprite sprite(numberedImage());
    const QImage canvas = sprite.aligned(QPoint(10, 20), QPoint(30, 40), QPoint(50, 60));
    EXPECT_EQ(canvas.size(), QSize(80, 100));
    EXPECT_EQ(canvas.format(), QImage::Format_Indexed8);
    EXPECT_EQ(canvas.colorTable(), sprite.stored.colorTable());
    expectPlaced(canvas, QPoint(20, 20));
}

struct ClipCase
{
    QPoint axis;
    QPoint origin;
    QPoint extent;
};

class SpriteAlignedClip : public ::testing::TestWithParam<ClipCase>
{
};

// Parts of the image that fall off the canvas are dropped, in every direction.
TEST_P(SpriteAlignedClip, ClipsToTheCanvas)
{
    const ClipCase& c = GetParam();
    ImageSprite sprite(numberedImage());
    const QImage canvas = sprite.aligned(c.axis, c.origin, c.extent);
    ASSERT_EQ(canvas.size(), QSize(c.origin.x() + c.extent.x(), c.origin.y() + c.extent.y()));
    expectPlaced(canvas, c.origin - c.axis);
}

// The first case gives a 5 x 5 canvas with the image at (-3, -2), so canvas pixel (0, 0) must hold
// 1 + 3 + 20 = 24.
INSTANTIATE_TEST_SUITE_P(SpriteAligned, SpriteAlignedClip,
                         ::testing::Values(ClipCase{{5, 4}, {2, 2}, {3, 3}},     // left and top
                                           ClipCase{{0, 0}, {6, 5}, {2, 1}},     // right and bottom
                                           ClipCase{{0, 0}, {0, 0}, {4, 3}},     // larger than the canvas
                                           ClipCase{{40, 0}, {0, 0}, {12, 12}},  // wholly to the left
                                           ClipCase{{0, -30}, {0, 0}, {12, 12}}  // wholly below
                                           ));

TEST(SpriteAligned, TrueColourRows)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(1, 2, 3, 4));
    ImageSprite sprite(image);
    // The image starts at (2, 1) on a 4 x 3 canvas, so its third column is cut off.
    const QImage canvas = sprite.aligned(QPoint(0, 0), QPoint(2, 1), QPoint(2, 2));
    ASSERT_EQ(canvas.size(), QSize(4, 3));
    EXPECT_EQ(canvas.pixel(1, 1), 0u);
    EXPECT_EQ(canvas.pixel(2, 1), qRgba(1, 2, 3, 4));
    EXPECT_EQ(canvas.pixel(3, 2), qRgba(1, 2, 3, 4));
}

TEST(SpriteAligned, NullImageOrEmptyCanvasGivesNull)
{
    ImageSprite empty{QImage()};
    EXPECT_TRUE(empty.aligned(QPoint(), QPoint(1, 1), QPoint(1, 1)).isNull());
    ImageSprite sprite(numberedImage());
    EXPECT_TRUE(sprite.aligned(QPoint(), QPoint(0, 0), QPoint(0, 5)).isNull());
    // The width is -4 + 1 = -3; a negative size must give null just as a zero one does.
    EXPECT_TRUE(sprite.aligned(QPoint(), QPoint(-4, 1), QPoint(1, 1)).isNull());
}

TEST(Sprite, OneArgumentSetImageShares)
{
    ImageSprite sprite{QImage()};
    sprite.setImage(numberedImage());
    EXPECT_EQ(sprite.lastShare, KV::Share);
    EXPECT_EQ(sprite.propertyNames(), QStringList{QStringLiteral("Identifier")});
}

} // namespace
