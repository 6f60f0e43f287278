/*
 * Checks the columns a waveform computes for the screen against values worked out here directly
 * from the sample's frames. Zoomed out, a column holds the minimum and maximum of the frames it
 * covers; zoomed in, it holds one value blended between two neighbouring frames. Zoom, offset,
 * screen width and selection scale together decide how many columns there are and which frames
 * each one shows. The remaining cases feed in settings and samples that cannot be drawn and expect
 * them to be limited or ignored.
 */
#include "support/soundtestdata.h"

#include "kv/sound_editor/audiodata.h"
#include "kv/sound_editor/audiowaveform.h"
#include "kv/sound_editor/resample.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace SoundTest;

namespace {

// Frames are interleaved, so channel 1 of frame 3 in a stereo 16-bit sound starts at byte (3 * 2 +
// 1) * 2 = 14. The width is right only for whole-byte sample sizes.
float frameValue(const KV::SoundSample& s, unsigned frame, unsigned channel)
{
    const unsigned width = s.info.bits / 8;
    return KV::decodeSample(s.data.constData() + (frame * s.info.channels + channel) * width, s.info.bits);
}

// Rounds a value the way a column stores it, as 16 bits: scaled by 32768, cut towards zero and
// limited. 1.0 would become 32768 and is held at 32767, while -1.0 comes back exactly. A decoded
// 16-bit sample passes through unchanged, which is why the comparisons below can be exact.
float packedValue(float v)
{
    return float(qint16(std::clamp<qint64>(qint64(v * 32768.0), -32768, 32767))) / 32768.0f;
}

} // namespace

// Columns that cover several frames hold exactly their frames' extremes, whatever mix of
// summary blocks and single frames they are made of.
TEST(AudioWaveform, MinMaxColumnsHoldTheExtremesOfTheirFrames)
{
    struct Case
    {
        unsigned frames;
        unsigned width;
        double pixels; // per frame
        unsigned offset;
    };
    // The expected counts are 441, 132, 640 and 300. Only the last case has more to show than
    // fits: (5000 - 1111) / 7 is about 555 columns, cut to the width of 300.
    const Case cases[] = {
        {44100, 800, 0.01, 0},   // 441 columns of 100 frames
        {44100, 800, 0.003, 37}, // 333.3 frames a column, unaligned
        {200000, 640, 640.0 / 200000, 0},
        {5000, 300, 1.0 / 7, 1111},
    };
    for (const Case& c : cases) {
        KV::AudioData data;
        const KV::SoundSample sample = ramp(2, 16, 44100, c.frames);
        data.setSample(sample);
        KV::AudioWaveform waveform(data);
        waveform.setScreenWidth(c.width);
        waveform.setPixelsPerSample(c.pixels);
        waveform.setOffset(c.offset);
        // The conversion cuts off the fraction, so a last column that the remaining frames fill
        // only in part is not counted.
        const unsigned expected = std::min(c.width, unsigned((c.frames - c.offset) * c.pixels));
        ASSERT_EQ(waveform.columnCount(), expected) << c.frames << " at " << c.pixels;
        const double spc = 1 / c.pixels;
        for (unsigned col = 0; col < waveform.columnCount(); ++col) {
            ASSERT_TRUE(waveform.isMinMax(col));
            const double pos = c.offset + col * spc;
            const unsigned w = unsigned(pos);
            // Rounding the start down and the end up lets neighbours share a frame. With 333.3
            // frames a column from offset 37, column 0 covers 37 to 370 and column 1 begins at 370
            // again.
            const unsigned e = std::min(unsigned(std::ceil(pos + spc)), c.frames);
            for (unsigned ch = 0; ch < 2; ++ch) {
                // Starting from the opposite ends of the range makes the first frame replace both.
                float lo = 1, hi = -1;
                for (unsigned f = w; f < e; ++f) {
                    lo = std::min(lo, frameValue(sample, f, ch));
                    hi = std::max(hi, frameValue(sample, f, ch));
                }
                ASSERT_EQ(waveform.minimum(ch, col), packedValue(lo)) << "column " << col;
                ASSERT_EQ(waveform.maximum(ch, col), packedValue(hi)) << "column " << col;
            }
        }
    }
}

TEST(AudioWaveform, NeverMoreColumnsThanPixels)
{
    KV::AudioData data;
    data.setSample(sine(2, 44100, 441000));
    KV::AudioWaveform waveform(data);
    waveform.setScreenWidth(800);
    // 441000 frames give 4 and 441 columns at the two smallest zooms; from 0.5 upwards the screen
    // width is the limit.
    for (double pixels : {1e-5, 0.001, 0.5, 1.0, 4.0, 32.0}) {
        waveform.setPixelsPerSample(pixels);
        EXPECT_LE(waveform.columnCount(), 800u) << pixels;
        EXPECT_EQ(waveform.columnCount(), std::min(800u, unsigned(441000 * pixels))) << pixels;
    }
}

TEST(AudioWaveform, ZoomedInColumnsBlendBetweenFrames)
{
    KV::AudioData data;
    const KV::SoundSample sample = sine(1, 8000, 100);
    data.setSample(sample);
    KV::AudioWaveform waveform(data);
    waveform.setScreenWidth(400);
    waveform.setPixelsPerSample(4);
    ASSERT_EQ(waveform.columnCount(), 400u);
    for (unsigned col = 0; col < 400; ++col) {
        ASSERT_FALSE(waveform.isMinMax(col));
        const unsigned i = col / 4;
        // The weight 3t² - 2t³ runs from 0 to 1 and is flat at both ends. Column 5 lies at t =
        // 0.25 after frame 1 and takes 0.15625 of the way to frame 2.
        const float t = (col % 4) / 4.0f;
        const float a = frameValue(sample, i, 0);
        // Frame 99 has no successor, so its columns fade towards 0 instead of reading past the
        // data.
        const float b = i + 1 < 100 ? frameValue(sample, i + 1, 0) : 0;
        EXPECT_NEAR(waveform.value(0, col), a + (b - a) * (3 * t * t - 2 * t * t * t), 1e-6) << col;
    }
}

TEST(AudioWaveform, OffsetsAndZoomsThatCannotBeShown)
{
    KV::AudioData data;
    KV::AudioWaveform waveform(data);
    // With no frames there is no last frame to limit the offset to; an unsigned 0 - 1 would wrap
    // to a huge number.
    waveform.setOffset(0);
    EXPECT_EQ(waveform.offset(), 0u);
    data.setSample(ramp(1, 16, 8000, 100));
    waveform.setScreenWidth(50);
    // The offset stops at the last of the 100 frames, which leaves one frame and so one column at
    // a zoom of 1.
    waveform.setOffset(1000);
    EXPECT_EQ(waveform.offset(), 99u);
    // nothing to divide by: the zoom stays
    waveform.setPixelsPerSample(0);
    waveform.setPixelsPerSample(-2);
    EXPECT_EQ(waveform.pixelsPerSample(), 1.0);
    EXPECT_EQ(waveform.columnCount(), 1u);

    // a frame below one byte: no frames, no columns
    KV::SoundSample narrow = ramp(1, 8, 8000, 10);
    narrow.info.bits = 4;
    data.setSample(narrow);
    EXPECT_EQ(waveform.columnCount(), 0u);
    QImage image(60, 100, QImage::Format_RGB32);
    // Declared after the image and so destroyed first: a QPainter has to end before its paint
    // device goes away.
    QPainter painter(&image);
    // Nothing is asserted about the picture; the check is that drawing without columns returns.
    waveform.draw(painter, QPalette(), Qt::green, 0, 40, 5);
}

TEST(AudioWaveform, SelectionScalePreviewsOnlyTheSelection)
{
    KV::AudioData data;
    const KV::SoundSample sample = sine(1, 8000, 1000);
    data.setSample(sample);
    KV::AudioWaveform waveform(data);
    waveform.setScreenWidth(1000);
    data.select(300, 500);
    // At one pixel per frame the 200 selected frames shrink to 100 columns: 300 + 100 + 500 = 900.
    // Frame 500, the first after the selection, therefore moves to column 400.
    waveform.setSelectionScale(QPointF(0.5, 1));
    EXPECT_EQ(waveform.columnCount(), 900u);
    EXPECT_FLOAT_EQ(waveform.value(0, 299), frameValue(sample, 299, 0));
    EXPECT_TRUE(waveform.isMinMax(300)); // two frames a column
    EXPECT_FLOAT_EQ(waveform.value(0, 400), frameValue(sample, 500, 0));

    waveform.setSelectionScale(QPointF(1, 2));
    EXPECT_EQ(waveform.columnCount(), 1000u);
    EXPECT_FLOAT_EQ(waveform.value(0, 299), frameValue(sample, 299, 0));
    // The doubled values are limited to the range -1 to 1 as the real edit would do. Frame 500
    // keeps its value, so the selection's end is exclusive.
    for (unsigned f = 300; f < 500; ++f)
        EXPECT_FLOAT_EQ(waveform.value(0, f), std::clamp(2 * frameValue(sample, f, 0), -1.0f, 1.0f));
    EXPECT_FLOAT_EQ(waveform.value(0, 500), frameValue(sample, 500, 0));
}
