/*
 * Sends sounds through the writers and readers for WAV, FLAC, OGG and MP3 and compares what comes
 * back. Lossless formats have to return identical bytes, OGG a result of the same length within an
 * error bound, and MP3 is only decoded. Other cases cover wrong totals, empty sounds, failing
 * devices and names that no format claims. The last one registers small extensions to show that
 * loading and saving fall back on them, and takes them out of the shared lists again.
 */
#include "support/soundtestdata.h"

#include "kv/extension/extensionmanager.h"
#include "kv/extension/soundreaderextension.h"
#include "kv/extension/soundwriterextension.h"
#include "kv/sound_editor/mp3.h"
#include "kv/sound_editor/ogg.h"
#include "kv/sound_editor/formats/soundfile.h"
#include "kv/sound_editor/wav.h"
#include "kv/sound_editor/flac/flac.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace SoundTest;

namespace {

struct Layout
{
    quint16 channels;
    quint16 bits;
    quint32 rate;
};

// Covers each width in mono and stereo. No rate occurs twice, so a rate taken from the wrong place
// would not match by chance.
const Layout Lossless[] = {{1, 8, 11025}, {2, 8, 22050}, {1, 16, 44100},
                           {2, 16, 48000}, {1, 24, 96000}, {2, 24, 8000}};

// The 36-bit total of a FLAC stream's information block (right after "fLaC" and the
// block header), set to total.
void setFlacTotal(QByteArray& flac, quint64 total)
{
    // 8 skips the four marker bytes and the block header. Of the block, 10 bytes hold sizes and 28
    // bits hold rate, channels and width, so the total starts in the low half of byte 13. The
    // stream must be at least 26 bytes long and begin with this block.
    uchar* p = reinterpret_cast<uchar*>(flac.data()) + 8 + 13;
    // The upper half of this byte belongs to the sample width and is kept; only the top four bits
    // of the total go in here, the other 32 follow big-endian.
    p[0] = uchar((p[0] & 0xF0) | ((total >> 32) & 0x0F));
    qToBigEndian<quint32>(quint32(total), p + 1);
}

} // namespace

TEST(SoundFile, LosslessFormatsRoundTripBitExact)
{
    for (const char* format : {"WAV", "FLAC"})
        for (const Layout& layout : Lossless) {
            const KV::SoundSample original = ramp(layout.channels, layout.bits, layout.rate, 5000);
            const KV::SoundSample back = decode(format, encode(format, original));
            SCOPED_TRACE(testing::Message() << format << " " << layout.channels << "ch " << layout.bits << "bit");
            EXPECT_EQ(back.info, original.info);
            EXPECT_TRUE(back.data == original.data);
        }
}

TEST(SoundFile, EightBitSilenceIsStoredSignedInFlac)
{
    KV::SoundSample silence = ramp(1, 8, 8000, 4096);
    silence.data.fill(char(128));
    const QByteArray flac = encode("FLAC", silence);
    // a constant sub-frame of 0 compresses to almost nothing; one of 128 would not decode back
    ASSERT_FALSE(flac.isEmpty());
    EXPECT_EQ(decode("FLAC", flac).data, silence.data);
}

TEST(SoundFile, FlacDecoderGrowsPastTheAnnouncedTotal)
{
    const KV::SoundSample original = ramp(2, 16, 22050, 30000);
    const QByteArray flac = encode("FLAC", original);
    // A total of 0 means unknown in FLAC, 1 and 29999 are too small, and 2^31 is too large: at 4
    // bytes a frame it would ask for 8 GiB. In each case the count has to come from the frames
    // decoded.
    for (quint64 total : {quint64(0), quint64(1), quint64(29999), quint64(1) << 31}) {
        QByteArray damaged = flac;
        // Writing through data() detaches the copy, so the original stream stays intact for the
        // next total.
        setFlacTotal(damaged, total);
        const KV::SoundSample back = decode("FLAC", damaged);
        EXPECT_EQ(back.info.numSamples, 30000u) << total;
        EXPECT_TRUE(back.data == original.data) << total;
    }
}

TEST(SoundFile, OggDecodesCloseToTheSource)
{
    for (quint16 channels : {1, 2}) {
        const KV::SoundSample original = sine(channels, 44100, 20000);
        const KV::SoundSample back = decode("OGG", encode("OGG", original));
        EXPECT_EQ(back.info.channels, channels);
        EXPECT_EQ(back.info.bits, 16);
        EXPECT_EQ(back.info.rate, 44100u);
        ASSERT_EQ(back.info.numSamples, 20000u);
        // Asserted and not merely expected, because the loop below reads both buffers up to this
        // size.
        ASSERT_EQ(back.data.size(), original.data.size());
        double error = 0;
        const int values = back.data.size() / 2;
        for (int i = 0; i < values; ++i)
            error += std::abs(qFromLittleEndian<qint16>(back.data.constData() + 2 * i)
                              - qFromLittleEndian<qint16>(original.data.constData() + 2 * i));
        // The codec is lossy, so only the mean distance is limited, to below 300 of 32768 or about
        // one percent.
        EXPECT_LT(error / values, 300.0) << "mean error of " << channels << " channels";
    }
}

TEST(SoundFile, OggEncodesInBatchesAndEmptySounds)
{
    const KV::SoundSample longer = sine(2, 22050, 70000);
    EXPECT_EQ(decode("OGG", encode("OGG", longer)).info.numSamples, 70000u);
    // eight-bit input is centred on 128: silence stays silence
    KV::SoundSample silence = ramp(1, 8, 8000, 8000);
    silence.data.fill(char(128));
    const KV::SoundSample quiet = decode("OGG", encode("OGG", silence));
    ASSERT_EQ(quiet.info.numSamples, 8000u);
    // The decoder delivers 16-bit values even for an 8-bit source, hence steps of two bytes. Small
    // deviations of up to 2 are allowed, as the codec does not restore exact values.
    for (int i = 0; i < quiet.data.size(); i += 2)
        ASSERT_LE(std::abs(qFromLittleEndian<qint16>(quiet.data.constData() + i)), 2) << i;
}

TEST(SoundFile, ZeroFrameSoundsWriteValidFiles)
{
    const KV::SoundSample empty = ramp(2, 16, 22050, 0);
    QByteArray wav = encode("WAV", empty);
    QBuffer wavBuffer(&wav);
    EXPECT_EQ(KV::soundInfoFromWAV(&wavBuffer).channels, 2);
    for (const char* format : {"WAV", "FLAC", "OGG"}) {
        QByteArray bytes = encode(format, empty);
        ASSERT_FALSE(bytes.isEmpty()) << format;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        KV::SoundSample back;
        QString message;
        // A file without frames is well formed but counts as a failed load, with a message. Its
        // channels and rate are still filled in, while the frame count stays 0.
        EXPECT_FALSE(KV::loadSound(&buffer, format, back, &message)) << format;
        EXPECT_EQ(back.info.channels, 2) << format;
        EXPECT_EQ(back.info.rate, 22050u) << format;
        EXPECT_EQ(back.info.numSamples, 0u) << format;
        EXPECT_FALSE(message.isEmpty());
    }
}

TEST(SoundFile, Mp3DecodesToItsLengthAndRate)
{
    for (bool stereo : {false, true}) {
        const KV::SoundSample back = decode("MP3", silentMp3(40, stereo));
        EXPECT_EQ(back.info.channels, stereo ? 2 : 1);
        EXPECT_EQ(back.info.bits, 16);
        EXPECT_EQ(back.info.rate, 48000u);
        // Each of the 40 MP3 frames decodes to 1152 samples per channel, 46080 in all. Padding
        // added or cut by the decoder would change this number.
        EXPECT_EQ(back.info.numSamples, 40u * 1152u);
        EXPECT_EQ(back.data.size(), int(back.info.numSamples * back.info.frameSize()));
        // The silence has to be exact: as many zero bytes as there are bytes.
        EXPECT_EQ(back.data.count('\0'), back.data.size());
    }
}

TEST(SoundFile, WritersReportFailedWrites)
{
    const KV::SoundSample sound = sine(2, 22050, 30000);
    for (const char* format : {"WAV", "FLAC", "OGG"})
        for (qint64 capacity : {0, 10, 2000}) {
            FailingDevice device(capacity);
            EXPECT_FALSE(KV::saveSound(&device, format, sound)) << format << " " << capacity;
        }
}

TEST(SoundFile, DispatchIsByExactFormatName)
{
    const KV::SoundSample sound = ramp(1, 16, 8000, 100);
    QByteArray wav = encode("WAV", sound);
    KV::SoundSample target = sound;
    QBuffer buffer(&wav);
    QString message;
    // an unknown name fails even when the sample held data, and leaves it as it was
    EXPECT_FALSE(KV::loadSound(&buffer, "wav", target, &message));
    EXPECT_TRUE(message.contains(QStringLiteral("\"wav\""))) << message.toStdString();
    EXPECT_TRUE(target.data == sound.data);
    // MP3 can be read but not written, which is also why it appears among the suffixes below but
    // not among the save filters.
    EXPECT_TRUE(encode("MP3", sound).isEmpty());
    EXPECT_TRUE(encode("wav", sound).isEmpty());
    // a width the FLAC library does not take
    EXPECT_TRUE(encode("FLAC", ramp(1, 12, 8000, 10)).isEmpty());

    EXPECT_STREQ(KV::soundFileExtension(KV::SoundSuffixes), " (*.wav *.ogg *.flac *.mp3);;");
    EXPECT_STREQ(KV::soundFileExtension(KV::SoundSaveFilters),
                 "WAVEform audio format (*.wav);;Ogg Vorbis (*.ogg);;Free Lossless Audio Codec (*.flac)");
    EXPECT_NE(KV::soundFileExtension(KV::SoundOpenFilters), nullptr);
    // A value without a string gives null, so callers have to check before they use the result.
    EXPECT_EQ(KV::soundFileExtension(KV::SoundExtensionType(3)), nullptr);
}

namespace {

// Reads "RAW1" sounds: the whole device as 8-bit mono at 8000 Hz; a failing twin refuses.
class RawReader : public KV::SoundReaderExtension
{
public:
    explicit RawReader(bool works) : m_works(works) {}
    // Nothing to free, as the instances are static objects in the test.
    void release() override {}
    const char* extension() const override { return "RAW1"; }
    const char* extensionName() const override { return "Raw"; }
    bool read(QIODevice* device, KV::SoundSample& sample) override
    {
        // Refuses before touching the device or the sample, so that a refusal leaves no partial
        // result.
        if (!m_works)
            return false;
        sample.data = device->readAll();
        // One byte per frame in 8-bit mono, so the byte count is the frame count.
        sample.info = {1, 8, 8000, quint32(sample.data.size())};
        return true;
    }

private:
    bool m_works;
};

// Writes the sample bytes without any header, so RawReader gets the same bytes back. Channels,
// width and rate are not stored; a short write is reported as failure.
class RawWriter : public KV::SoundWriterExtension
{
public:
    void release() override {}
    const char* extension() const override { return "RAW1"; }
    const char* extensionName() const override { return "Raw"; }
    bool write(const KV::SoundSample& sample, QIODevice* device) override
    {
        return device->write(sample.data) == sample.data.size();
    }
};

} // namespace

TEST(SoundFile, OtherFormatsGoToTheExtensions)
{
    // Static, because the manager keeps pointers to these objects and must not be left with one to
    // a finished stack frame.
    static RawReader failing(false);
    static RawReader working(true);
    static RawWriter writer;
    KV::ExtensionManager::add(&failing);
    KV::ExtensionManager::add(&writer);
    QByteArray bytes("\x01\x02\x03", 3);
    // the only reader fails: no result, whatever the sample held
    KV::SoundSample held = ramp(1, 8, 8000, 10);
    QBuffer in(&bytes);
    EXPECT_FALSE(KV::loadSound(&in, "RAW1", held));
    // The working reader is added behind the failing one, so the decode below succeeds only if a
    // refusal passes the sound on to the next reader of that name.
    KV::ExtensionManager::list(KV::Extension::TypeSoundReader).append(&working);
    const KV::SoundSample read = decode("RAW1", bytes);
    EXPECT_EQ(read.data, bytes);
    EXPECT_EQ(encode("RAW1", read), bytes);
    // The lists are shared by the whole process, so the entries have to go again or later tests
    // would find them. The checks above are EXPECTs, which carry on after a failure and do not
    // skip this removal.
    KV::ExtensionManager::list(KV::Extension::TypeSoundReader).removeAll(&failing);
    KV::ExtensionManager::list(KV::Extension::TypeSoundReader).removeAll(&working);
    KV::ExtensionManager::list(KV::Extension::TypeSoundWriter).removeAll(&writer);
}
