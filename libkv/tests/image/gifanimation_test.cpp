/*
 * Saves short animations with saveGIF() and reads them back with GIFImage to check what arrived.
 * Frames pair an image with an anchor point and a duration in ticks. The tests follow the steps of
 * the export in turn: delays, placement by anchor, palettes for indexed images, and the
 * transparent index for images in true colour. The final one covers input that must be refused.
 */
#include "image/imagetestutil.h"

#include "kv/image/gifanimation.h"
#include "kv/image/gifimage.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace ImageTest;

namespace {

KV::AnimImageFrame frame(const QImage& image, QPoint anchor, int ticks)
{
    return KV::AnimImageFrame{image, anchor, ticks};
}

// The buffer is closed after writing because load() opens the device itself. Failures in here are
// reported with EXPECT, so a caller checks the frame count before it indexes.
KV::GIFImage exported(const QVector<KV::AnimImageFrame>& frames, float scale, float speed, bool globalPalette)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(KV::saveGIF(&buffer, frames, scale, speed, globalPalette, true));
    buffer.close();
    KV::GIFImage gif;
    EXPECT_TRUE(gif.load(&buffer));
    return gif;
}

// Column 0 is fully transparent and the rest opaque, so a test can tell from x alone which pixels
// must get the transparent index.
QImage argbFrame(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x == 0 ? qRgba(0, 0, 0, 0) : qRgba(x * 9, y * 13, 40, 255));
    return image;
}

} // namespace

TEST(GIFAnimation, DelaysCarryTheirFractions)
{
    const QImage image = randomSprite(4, 4, 256, 1);
    // GIF delays are whole hundredths of a second and 60 ticks make a second. 3 ticks at double
    // speed are 2.5 hundredths: the first frame gets 2 and carries the half on, the second gets 3,
    // and the total of 5 is right.
    KV::GIFImage gif = exported({frame(image, {}, 3), frame(image, {}, 3)}, 1, 2, true);
    ASSERT_EQ(gif.frames.size(), 2);
    EXPECT_EQ(gif.frames[0].delay, 2.f);
    EXPECT_EQ(gif.frames[1].delay, 3.f);
    EXPECT_EQ(gif.loop, 1);
    gif = exported({frame(image, {}, 6), frame(image, {}, 6)}, 1, 1, true);
    EXPECT_EQ(gif.frames[0].delay, 10.f);
}

TEST(GIFAnimation, AnchorsCoincide)
{
    const QImage image = randomSprite(20, 40, 256, 2);
    // Scales of 0 and below give the same result as 1.
    for (float scale : {1.f, 0.f, -3.f}) {
        const KV::GIFImage gif = exported({frame(image, {10, 20}, 1), frame(image, {4, 30}, 1)}, scale, 1, true);
        // The canvas takes the largest reach on each side of the anchor. Across that is 10 to the
        // left and 20 - 4 = 16 to the right, so 26; down it is 30 above and 40 - 20 = 20 below, so
        // 50. The first frame sits 30 - 20 = 10 down, the second 10 - 4 = 6 across.
        EXPECT_EQ(gif.width, 26) << scale;
        EXPECT_EQ(gif.height, 50) << scale;
        ASSERT_EQ(gif.frames.size(), 2);
        EXPECT_EQ(QPoint(gif.frames[0].left, gif.frames[0].top), QPoint(0, 10));
        EXPECT_EQ(QPoint(gif.frames[1].left, gif.frames[1].top), QPoint(6, 0));
    }
    const KV::GIFImage twice = exported({frame(image, {10, 20}, 1), frame(image, {4, 30}, 1)}, 2, 1, true);
    EXPECT_EQ(twice.width, 52);
    EXPECT_EQ(twice.frames[1].left, 12);
    EXPECT_EQ(twice.frames[0].image.size(), QSize(40, 80));
}

TEST(GIFAnimation, IndexedFramesKeepTheirColours)
{
    QImage first = randomSprite(6, 5, 256, 3);
    // Alpha 0 on entry 7 is what makes 7 the transparent index; its red, green and blue still go
    // into the palette.
    first.setColor(7, qRgba(1, 2, 3, 0));
    const QImage second = randomSprite(6, 5, 256, 4);
    const KV::GIFImage shared = exported({frame(first, {}, 1), frame(second, {}, 1)}, 1, 1, true);
    ASSERT_EQ(shared.palette.size(), 256);
    EXPECT_EQ(shared.palette[7], KV::RGB(1, 2, 3));
    EXPECT_EQ(shared.frames[0].transparent, 7);
    EXPECT_EQ(shared.frames[1].transparent, 7) << "later frames take the first frame's";
    // With a shared palette the second frame keeps its index values and is not matched to the
    // first frame's colours.
    EXPECT_EQ(pixelBytes(shared.frames[1].image), pixelBytes(second));
    const KV::GIFImage own = exported({frame(first, {}, 1), frame(second, {}, 1)}, 1, 1, false);
    EXPECT_TRUE(own.palette.isEmpty());
    EXPECT_EQ(own.frames[1].palette.size(), 256);
    // With palettes of their own, frames also decide transparency for themselves, and the second
    // table has no transparent entry.
    EXPECT_EQ(own.frames[1].transparent, -1);
}

TEST(GIFAnimation, TrueColourFramesShareATransparentIndexZero)
{
    const KV::GIFImage gif = exported({frame(argbFrame(9, 4), {}, 1), frame(argbFrame(9, 4), {}, 1)}, 1, 1, true);
    ASSERT_EQ(gif.frames.size(), 2);
    EXPECT_EQ(gif.frames[0].transparent, 0);
    for (const auto& f : gif.frames) {
        for (int y = 0; y < 4; ++y) {
            // Index 0 is kept for transparency. An opaque pixel landing on it would show as a
            // hole.
            EXPECT_EQ(f.image.pixelIndex(0, y), 0) << "transparent pixel";
            for (int x = 1; x < 9; ++x)
                ASSERT_NE(f.image.pixelIndex(x, y), 0) << "opaque pixel " << x << "," << y;
        }
    }
}

TEST(GIFAnimation, OpaqueImagesNeverLandOnTheTransparentIndex)
{
    QImage rgb(5, 5, QImage::Format_RGB32);
    // Black is the hard case: an entry 0 holding plain zeros would match it by colour alone.
    rgb.fill(qRgb(0, 0, 0));
    const KV::GIFImage gif = exported({frame(rgb, {}, 1), frame(rgb, {}, 1)}, 1, 1, true);
    for (const auto& f : gif.frames)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_NE(f.image.pixelIndex(x, y), 0);
}

TEST(GIFAnimation, RefusesNothingToWrite)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // An empty frame list fails, and so does a null device with a valid frame.
    EXPECT_FALSE(KV::saveGIF(&buffer, {}, 1, 1, true, false));
    EXPECT_FALSE(KV::saveGIF(nullptr, {frame(randomSprite(2, 2, 4, 1), {}, 1)}, 1, 1, true, false));
}
