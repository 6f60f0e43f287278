/*
 * Tests the conversion of whole sounds between channel counts, sample widths and rates, and the
 * single-value functions for decoding, encoding and scaling. Small sounds are built by hand,
 * converted in place by resampleSound(), and read back with value16() or value24() to compare
 * exact numbers. A target layout names channels, bits and rate, and the frame count is a result of
 * the conversion. A refused conversion has to leave both the data and its description untouched.
 */
#include "support/soundtestdata.h"

#include "kv/sound_editor/resample.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SoundTest;

namespace {

// The frame count stays 0 in a target, because resampleSound() is expected to work it out from the
// source.
KV::SampleInfo layout(quint16 channels, quint16 bits, quint32 rate)
{
    return {channels, bits, rate, 0};
}

// The values are interleaved by channel. Channels must not be 0, as it divides here, and the
// number of values should be a multiple of it, or the data holds more than the count says.
KV::SoundSample of16(quint16 channels, std::initializer_list<qint16> values)
{
    KV::SoundSample s;
    s.info = {channels, 16, 8000, quint32(values.size() / channels)};
    for (qint16 v : values) {
        char b[2];
        qToLittleEndian(v, b);
        s.data.append(b, 2);
    }
    return s;
}

// The index counts values and not frames: in a stereo sound, 3 is the second channel of frame 1.
qint16 value16(const KV::SoundSample& s, int i)
{
    return qFromLittleEndian<qint16>(s.data.constData() + 2 * i);
}

// Puts the three bytes in the upper part of 32 bits and shifts back down as a signed number, so
// the top bit fills the upper byte. The bytes 00 00 80 become 0x80000000 and then -8388608;
// without the detour they would read as +8388608.
qint32 value24(const QByteArray& bytes, int i)
{
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData()) + 3 * i;
    return qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8;
}

} // namespace

TEST(Resample, EightBitToSixteenMapsTheEnds)
{
    KV::SoundSample s;
    s.info = {1, 8, 11025, 3};
    // The length is given because the first byte is 0, where a plain C string would end.
    s.data = QByteArray("\x00\xFF\x80", 3);
    ASSERT_TRUE(KV::resampleSound(s, layout(1, 16, 11025)));
    EXPECT_EQ(s.info.numSamples, 3u);
    EXPECT_EQ(s.data.size(), 6);
    // The expected values follow v * 257 - 32768, which reaches both ends of the 16-bit range: 255
    // gives 32767. The price is that the middle, 128, becomes 128 and not 0.
    EXPECT_EQ(value16(s, 0), -32768);
    EXPECT_EQ(value16(s, 1), 32767);
    EXPECT_EQ(value16(s, 2), 128);
}

TEST(Resample, RateConversionScalesTheFrameCount)
{
    KV::SoundSample s = sine(2, 44100, 44101);
    ASSERT_TRUE(KV::resampleSound(s, layout(2, 16, 22050)));
    // Half of 44101 is 22050.5; the half frame is dropped.
    EXPECT_EQ(s.info.numSamples, 22050u);
    EXPECT_EQ(s.data.size(), 22050 * 4);
    EXPECT_EQ(s.info.rate, 22050u);
    // the tone survives: the middle is not silent
    EXPECT_GT(std::abs(value16(s, 20000)) + std::abs(value16(s, 20020)), 1000);
}

TEST(Resample, ChannelsAreMappedByPosition)
{
    KV::SoundSample stereo = of16(2, {1000, 3000, -2000, 2000});
    ASSERT_TRUE(KV::resampleSound(stereo, layout(1, 16, 8000)));
    EXPECT_EQ(stereo.info.numSamples, 2u);
    // Folding takes the mean, (1000 + 3000) / 2 = 2000 and (-2000 + 2000) / 2 = 0; a sum would
    // risk leaving the range. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(value16(stereo, 0), 2000, 1);
    EXPECT_NEAR(value16(stereo, 1), 0, 1);

    KV::SoundSample mono = of16(1, {1000, -1000});
    ASSERT_TRUE(KV::resampleSound(mono, layout(2, 16, 8000)));
    ASSERT_EQ(mono.data.size(), 8);
    EXPECT_EQ(value16(mono, 0), 1000);
    EXPECT_EQ(value16(mono, 1), 1000);
    EXPECT_EQ(value16(mono, 3), -1000);

    // four channels to two: (0, 2) and (1, 3) fold together; and back out by position
    KV::SoundSample quad = of16(4, {100, 200, 300, 400});
    ASSERT_TRUE(KV::resampleSound(quad, layout(2, 16, 8000)));
    ASSERT_EQ(quad.data.size(), 4);
    EXPECT_NEAR(value16(quad, 0), 200, 1);
    EXPECT_NEAR(value16(quad, 1), 300, 1);
    ASSERT_TRUE(KV::resampleSound(quad, layout(3, 16, 8000)));
    ASSERT_EQ(quad.data.size(), 6);
    // The sound now has two channels, 200 and 300. Output channel 2 has no counterpart and starts
    // again at channel 0.
    EXPECT_NEAR(value16(quad, 2), 200, 1);
}

TEST(Resample, TwentyFourBitValuesKeepTheirThreeBytes)
{
    KV::SoundSample s = of16(1, {-32768, -1, 0, 1, 32767});
    ASSERT_TRUE(KV::resampleSound(s, layout(1, 24, 8000)));
    ASSERT_EQ(s.data.size(), 15);
    // Widening appends a zero low byte, which multiplies by 256: 32767 becomes 8388352, not the
    // 24-bit maximum 8388607.
    const qint32 expected[] = {-8388608, -256, 0, 256, 8388352};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(value24(s.data, i), expected[i]) << i;
    ASSERT_TRUE(KV::resampleSound(s, layout(2, 16, 8000)));
    ASSERT_EQ(s.data.size(), 20);
    // Going back to 16 bits drops that byte again without loss. Value 9 is the second channel of
    // the last frame, since the mono sound was doubled to stereo in the same call.
    EXPECT_EQ(value16(s, 0), -32768);
    EXPECT_EQ(value16(s, 9), 32767);
    // a rate change over 24-bit data reads and writes inside it
    KV::SoundSample wide = ramp(2, 24, 48000, 4801);
    ASSERT_TRUE(KV::resampleSound(wide, layout(2, 24, 8000)));
    // 4801 / 6 is 800.17, so 800 frames remain, each of 2 * 3 = 6 bytes.
    EXPECT_EQ(wide.info.numSamples, 800u);
    EXPECT_EQ(wide.data.size(), 800 * 6);
}

TEST(Resample, RefusedConversionsLeaveTheSampleAlone)
{
    const KV::SoundSample original = sine(1, 8000, 100);
    // In turn: a rate of 0, 300 times the source rate, no channels, and a width that is not a
    // whole number of bytes.
    const KV::SampleInfo refused[] = {layout(1, 16, 0), layout(1, 16, 8000 * 300), layout(0, 16, 8000),
                                      layout(1, 12, 8000)};
    for (const KV::SampleInfo& target : refused) {
        KV::SoundSample s = original;
        EXPECT_FALSE(KV::resampleSound(s, target)) << target.channels << " " << target.bits << " " << target.rate;
        EXPECT_EQ(s.info, original.info);
        EXPECT_TRUE(s.data == original.data);
    }
    KV::SoundSample zeroRate = original;
    zeroRate.info.rate = 0;
    EXPECT_FALSE(KV::resampleSound(zeroRate, layout(1, 16, 8000)));
    KV::SoundSample noChannels = original;
    noChannels.info.channels = 0;
    EXPECT_FALSE(KV::resampleSound(noChannels, layout(1, 16, 8000)));
    // numSamples beyond the data: only the frames there are converted
    KV::SoundSample announced = original;
    // 2^31 frames of two bytes are 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so the
    // announced count cannot be used for sizes. The 200 bytes present make 100 frames.
    announced.info.numSamples = 1u << 31;
    ASSERT_TRUE(KV::resampleSound(announced, layout(1, 8, 8000)));
    EXPECT_EQ(announced.info.numSamples, 100u);
}

TEST(Resample, ValueConversions)
{
    const uchar b0 = 0, b255 = 255;
    EXPECT_FLOAT_EQ(KV::decodeSample(&b0, 8), -1.0f);
    // 8-bit samples are unsigned around 128: (255 - 128) / 128 = 0.9921875. The wider ones below
    // are signed and little-endian, with the sign in the last byte.
    EXPECT_FLOAT_EQ(KV::decodeSample(&b255, 8), 0.9921875f);
    const char min16[2] = {0, char(0x80)};
    EXPECT_FLOAT_EQ(KV::decodeSample(min16, 16), -1.0f);
    const char half24[3] = {0, 0, 0x40};
    EXPECT_FLOAT_EQ(KV::decodeSample(half24, 24), 0.5f);
    const char min32[4] = {0, 0, 0, char(0x80)};
    EXPECT_FLOAT_EQ(KV::decodeSample(min32, 32), -1.0f);

    // encode is decode's inverse on the values a float holds exactly
    for (unsigned short bits : {8, 16, 24}) {
        const QByteArray values = ramp(1, bits, 8000, 200).data;
        const int bytes = bits / 8;
        for (int i = 0; i < values.size(); i += bytes) {
            char back[4] = {};
            KV::encodeSample(KV::decodeSample(values.constData() + i, bits), back, bits);
            ASSERT_EQ(QByteArray(back, bytes), values.mid(i, bytes)) << bits << " bits, value " << i / bytes;
        }
    }
    char wide[4];
    KV::encodeSample(-1.0f, wide, 32);
    EXPECT_EQ(qFromLittleEndian<qint32>(wide), std::numeric_limits<qint32>::min());
    KV::encodeSample(0.5f, wide, 32);
    EXPECT_EQ(qFromLittleEndian<qint32>(wide), 1 << 30);
}

TEST(Resample, ScalingSaturates)
{
    struct Case
    {
        unsigned short bits;
        qint64 value;
        float factor;
        qint64 expected;
    };
    const Case cases[] = {
        {16, 20000, 2.0f, 32767},           {16, -20000, 2.0f, -32768},  {16, 3, 0.5f, 1},
        {8, 250, 2.0f, 255},                {8, 10, 2.0f, 0},            {8, 200, 0.5f, 164},
        {24, 8000000, 2.0f, 8388607},       {24, -8000000, 2.0f, -8388608},
        {32, 2000000000, 2.0f, std::numeric_limits<qint32>::max()},
        {32, -2000000000, 2.0f, std::numeric_limits<qint32>::min()},
    };
    for (const Case& c : cases) {
        char value[4];
        // Little-endian order puts the low bytes first, so the first bits / 8 bytes hold the value
        // at every width, negative ones included.
        qToLittleEndian<qint32>(qint32(c.value), value);
        // Source and target are the same buffer, so this also covers scaling in place.
        KV::scaleSample(value, value, c.factor, c.bits);
        qint64 result = 0;
        switch (c.bits) {
        case 8: result = uchar(value[0]); break;
        case 16: result = qFromLittleEndian<qint16>(value); break;
        case 24: result = value24(QByteArray(value, 3), 0); break;
        default: result = qFromLittleEndian<qint32>(value); break;
        }
        EXPECT_EQ(result, c.expected) << c.bits << " bits, " << c.value << " x " << c.factor;
    }
}
