/*
 * Checks the WAV writer and readers against images assembled byte by byte, so that a mistake
 * shared by reader and writer can still show up. Small helpers build chunks and wrap them in a
 * RIFF header; others pass bytes through soundFromWAV and soundToWAV using a QBuffer. The tests
 * cover the exact header layout, round trips, unusual and refused formats, wrong lengths and
 * damaged input. The last two feed one common set of images to the device reader, the in-memory
 * reader and waveLayout, which have to agree.
 */
#include "kv/sound_editor/wav.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes the bytes in little-endian order whatever the host's own order is, as RIFF fields
// require.
QByteArray le32u(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16u(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Builds a format chunk whose alignment and byte rate follow from the other values: 2 channels of
// 16 bits at 8000 give an alignment of 4 and a byte rate of 32000. The default byteRate of ~0u
// means "compute it", so a caller can still pass an explicit 0. The extra bytes are zeros and are
// counted in the chunk's length.
QByteArray fmtChunk(quint16 tag, quint16 channels, quint32 rate, quint16 bits, quint32 extra = 0,
                    quint32 byteRate = ~0u)
{
    const quint16 align = quint16(channels * bits / 8);
    QByteArray c = "fmt " + le32u(16 + extra) + le16u(tag) + le16u(channels) + le32u(rate)
        + le32u(byteRate == ~0u ? rate * align : byteRate) + le16u(align) + le16u(bits);
    return c + QByteArray(int(extra), '\0');
}

// The id must supply at least four characters, as exactly four are copied. No pad byte is added
// after an odd body; a caller that wants one appends it.
QByteArray riffChunk(const char* id, const QByteArray& body)
{
    return QByteArray(id, 4) + le32u(quint32(body.size())) + body;
}

// The size counts "WAVE" and the body but not the eight bytes before them. Bytes appended to the
// result afterwards are not counted, which is how the stale-size cases are made.
QByteArray riff(const QByteArray& body)
{
    return "RIFF" + le32u(quint32(body.size() + 4)) + "WAVE" + body;
}

// Takes the bytes by value because QBuffer needs an array it may modify. The buffer is handed over
// unopened, so opening it is left to the reader.
KV::SoundSample read(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    return KV::soundFromWAV(&buffer);
}

// A failed write is recorded as a test failure, but whatever was written is still returned.
QByteArray write(const KV::SoundSample& sample)
{
    QByteArray out;
    QBuffer buffer(&out);
    EXPECT_TRUE(KV::soundToWAV(sample, &buffer));
    return out;
}

// The frame count drops a partial frame: 3 bytes of 16-bit stereo count 0 frames, 999 bytes of
// 24-bit mono count 333. Channels times bits must be at least 8, or the division would be by zero.
KV::SoundSample sample(quint16 channels, quint16 bits, quint32 rate, const QByteArray& data)
{
    KV::SoundSample s;
    s.info.channels = channels;
    s.info.bits = bits;
    s.info.rate = rate;
    s.info.numSamples = quint32(data.size()) / (channels * bits / 8);
    s.data = data;
    return s;
}

} // namespace

TEST(Wav, WritesTheFortyFourByteLayout)
{
    const QByteArray out = write(sample(2, 16, 22050, QByteArray("\x01\x02\x03", 3)));
    // Three bytes after a 44-byte header, with no pad byte although the length is odd. The size is
    // asserted fatally because the checks below read at fixed offsets.
    ASSERT_EQ(out.size(), 47);
    EXPECT_EQ(out.left(4), "RIFF");
    // The RIFF size leaves out the first eight bytes: 47 - 8 = 39.
    EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 4), 39u);
    EXPECT_EQ(out.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 16), 16u);
    EXPECT_EQ(qFromLittleEndian<quint16>(out.constData() + 20), 1u);
    EXPECT_EQ(qFromLittleEndian<quint16>(out.constData() + 22), 2u);
    EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 24), 22050u);
    EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 28), 22050u * 4);
    EXPECT_EQ(qFromLittleEndian<quint16>(out.constData() + 32), 4u);
    EXPECT_EQ(qFromLittleEndian<quint16>(out.constData() + 34), 16u);
    EXPECT_EQ(out.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 40), 3u);
    EXPECT_EQ(out.mid(44), QByteArray("\x01\x02\x03", 3));
}

TEST(Wav, RoundTrips)
{
    // Multiplying by 7 runs through all 256 byte values before repeating, so shifted or swapped
    // bytes do not go unnoticed. The 24-bit case uses 999 bytes to hold whole 3-byte frames.
    QByteArray pcm(1000, '\0');
    for (int i = 0; i < pcm.size(); ++i)
        pcm[i] = char(i * 7);
    const KV::SoundSample cases[] = {sample(2, 16, 44100, pcm), sample(1, 8, 11025, pcm),
                                     sample(1, 24, 48000, pcm.left(999)), sample(1, 16, 8000, {})};
    for (const KV::SoundSample& original : cases) {
        const KV::SoundSample back = read(write(original));
        EXPECT_EQ(back.data, original.data);
        EXPECT_EQ(back.info.channels, original.info.channels);
        EXPECT_EQ(back.info.bits, original.info.bits);
        EXPECT_EQ(back.info.rate, original.info.rate);
        EXPECT_EQ(back.info.numSamples, original.info.numSamples);
    }
}

TEST(Wav, ReadsAroundOtherChunksAndLongerFormats)
{
    const QByteArray pcm(1000, '\x11');
    const KV::SoundSample list = read(riff(fmtChunk(1, 2, 8000, 16) + riffChunk("LIST", "INFOabcd")
                                           + riffChunk("data", pcm)));
    EXPECT_EQ(list.data, pcm);
    EXPECT_EQ(list.info.numSamples, 250u);
    // These make format chunks of 18 and 40 bytes; the reader has to step over the surplus to find
    // the data chunk.
    for (quint32 extra : {2u, 24u}) {
        const KV::SoundSample longer = read(riff(fmtChunk(1, 1, 8000, 8, extra) + riffChunk("data", pcm)));
        EXPECT_EQ(longer.data, pcm) << extra;
    }
    // A stored byte rate of 0 must not affect the frame count, which stays 1000 / 4 = 250.
    const KV::SoundSample zeroRate = read(riff(fmtChunk(1, 2, 8000, 16, 0, 0) + riffChunk("data", pcm)));
    EXPECT_EQ(zeroRate.data, pcm);
    EXPECT_EQ(zeroRate.info.numSamples, 250u);
    // a frame below one byte counts no frames rather than dividing by zero
    const KV::SoundSample tiny = read(riff(fmtChunk(1, 1, 8000, 4) + riffChunk("data", pcm)));
    EXPECT_EQ(tiny.data, pcm);
    EXPECT_EQ(tiny.info.numSamples, 0u);
}

TEST(Wav, RefusesWhatIsNotPlainPcm)
{
    const QByteArray pcm(16, '\x11');
    // Refusal shows as empty sample data. The cases are a chunk ahead of the format chunk, two
    // format tags other than 1, a RIFF form other than WAVE, and no bytes at all.
    const QByteArray cases[] = {
        riff(riffChunk("JUNK", "1234") + fmtChunk(1, 1, 8000, 8) + riffChunk("data", pcm)),
        riff(fmtChunk(3, 1, 8000, 32) + riffChunk("data", pcm)),
        riff(fmtChunk(0xFFFE, 1, 8000, 16) + riffChunk("data", pcm)),
        "RIFF" + le32u(100) + "AVI " + fmtChunk(1, 1, 8000, 8),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_TRUE(read(bytes).data.isEmpty());
}

TEST(Wav, ADataChunkLongerThanTheFileKeepsOnlyWhatIsThere)
{
    QByteArray bytes = riff(fmtChunk(1, 1, 8000, 8) + riffChunk("data", QByteArray(10, '\x22')));
    // Offset 40 holds the data length (12 bytes of RIFF header, 24 of format chunk, 4 of id) and
    // offset 4 the RIFF size. The value lies so close to the signed 32-bit limit that adding the
    // data offset of 44 would overflow it.
    qToLittleEndian<qint32>(0x7FFFFFF0, bytes.data() + 40);
    qToLittleEndian<qint32>(0x7FFFFFF0, bytes.data() + 4);
    const KV::SoundSample s = read(bytes);
    EXPECT_EQ(s.data, QByteArray(10, '\x22'));
    EXPECT_EQ(s.info.numSamples, 10u);
}

TEST(Wav, SurvivesTruncatedAndRandomInput)
{
    const QByteArray valid = write(sample(2, 16, 22050, QByteArray(400, '\x33')));
    // Tries every proper prefix of the 444-byte image, the empty one included; a reader may not
    // return more bytes than it was given.
    for (int n = 0; n < valid.size(); ++n) {
        const KV::SoundSample s = read(valid.left(n));
        EXPECT_LE(s.data.size(), n);
    }
    // The fixed seed makes a failing round repeatable. A round overwrites one to eight bytes, and
    // every third round also cuts the image short.
    QRandomGenerator random(1234);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = valid;
        const int flips = 1 + int(random.bounded(8));
        for (int f = 0; f < flips; ++f)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
        if (round % 3 == 0)
            bytes.truncate(int(random.bounded(bytes.size())));
        const KV::SoundSample s = read(bytes);
        EXPECT_LE(s.data.size(), bytes.size());
        QBuffer buffer(&bytes);
        // The result is not checked; the call only has to return on damaged input.
        KV::soundInfoFromWAV(&buffer);
    }
}

// The samples are the data chunk's declared length wherever it lies inside the image; only a
// length of 0 with bytes after it, or one past the image, lets them run to its end.
TEST(Wav, TheSamplesAreTheDataChunk)
{
    const QByteArray pcm("\x40\x41\x42\x43\x44\x45\x46\x47\x48\x49", 10);
    const QByteArray list = riffChunk("LIST", "INFOabcd");
    // Mono 8-bit makes one frame one byte, so the expected frame count below is simply the number
    // of sample bytes.
    const QByteArray head = fmtChunk(1, 1, 8000, 8);
    struct Case
    {
        const char* name;
        QByteArray image;
        QByteArray samples;
    };
    // In the stale-size cases, bytes are added outside riff(), so they lie beyond the declared
    // RIFF size. With a data length of 6, the four remaining bytes of pcm must stay out of the
    // samples.
    const Case cases[] = {
        {"exact sizes", riff(head + riffChunk("data", pcm)), pcm},
        {"a chunk after the data", riff(head + riffChunk("data", pcm) + list), pcm},
        {"a stale RIFF size before a chunk after the data",
         riff(head + riffChunk("data", pcm)) + list, pcm},
        {"a stale RIFF size before bytes after the data",
         riff(head + "data" + le32u(6) + pcm.left(6)) + pcm.mid(6), pcm.left(6)},
        {"an odd length and its pad byte", riff(head + riffChunk("data", pcm.left(9)) + '\0' + list),
         pcm.left(9)},
        {"a length of 0 with bytes after it", riff(head + "data" + le32u(0) + pcm), pcm},
        {"a length past the image", riff(head + "data" + le32u(1000) + pcm), pcm},
        {"a negative length", riff(head + "data" + le32u(0xFFFFFFFF) + pcm), pcm},
        {"a length of 0 and nothing after it", riff(head + "data" + le32u(0)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.image;
        QBuffer buffer(&bytes);
        qint64 offset = -1;
        const KV::SoundSample s = KV::soundFromWAV(&buffer, &offset);
        EXPECT_EQ(s.data, c.samples);
        EXPECT_EQ(s.info.numSamples, quint32(c.samples.size()));
        EXPECT_EQ(KV::waveLayout(c.image).dataLength, c.samples.size());
        // The samples start after 12 + 24 + 8 = 44 bytes in these images. Without samples the
        // offset is left unchecked.
        if (!c.samples.isEmpty())
            EXPECT_EQ(offset, 44);
    }
}

// Chunks written after the samples follow a pad byte for an odd length and are counted in
// the RIFF size; they read back as no samples. An empty sample gets none, which would read
// back as its samples.
TEST(Wav, WritesChunksAfterTheData)
{
    const QByteArray list = riffChunk("LIST", "INFOabcd");
    for (const int length : {0, 3, 4}) {
        SCOPED_TRACE(length);
        const KV::SoundSample s = sample(1, 8, 8000, QByteArray(length, '\x51'));
        QByteArray out;
        QBuffer buffer(&out);
        ASSERT_TRUE(KV::soundToWAV(s, &buffer, list));
        // wavImageSize has to predict the written size. Lengths 3 and 4 both give 64 with the
        // 16-byte list: 44 + 3 + 1 pad byte + 16, and 44 + 4 + 16.
        ASSERT_EQ(out.size(), KV::wavImageSize(length, list.size()));
        EXPECT_EQ(qFromLittleEndian<quint32>(out.constData() + 4), quint32(out.size() - 8));
        EXPECT_EQ(read(out).data, s.data);
        if (length == 0) {
            EXPECT_EQ(out.size(), 44);
            continue;
        }
        EXPECT_EQ(out.size(), 44 + length + length % 2 + list.size());
        EXPECT_EQ(out.right(list.size()), list);
    }
    // With no chunk to follow, an odd length gets no pad byte, matching the 47 bytes expected of
    // the plain writer.
    EXPECT_EQ(KV::wavImageSize(3, 0), 47);
}

// Valid, unusual and damaged WAV images.
std::vector<QByteArray> wavImages()
{
    const QByteArray pcm(400, '\x33');
    const QByteArray valid = write(sample(2, 16, 22050, pcm));
    // The third image declares only 6 bytes of data and leaves the other 394 outside the RIFF
    // size; the fifth has a format tag the reader refuses.
    std::vector<QByteArray> cases = {
        valid,
        riff(fmtChunk(1, 2, 8000, 16) + riffChunk("LIST", "INFOabcd") + riffChunk("data", pcm)),
        riff(fmtChunk(1, 1, 8000, 8) + riffChunk("data", pcm.left(6))) + pcm.mid(6),
        riff(fmtChunk(1, 1, 8000, 8, 2) + riffChunk("data", pcm) + riffChunk("LIST", "INFO")),
        riff(fmtChunk(3, 1, 8000, 32) + riffChunk("data", pcm)),
        QByteArray(),
    };
    // Cuts at every third length from 0 to 441, through the header as well as the samples.
    for (int n = 0; n < valid.size(); n += 3)
        cases.push_back(valid.left(n));
    // These images keep their full length, with up to four bytes changed. The fixed seed keeps the
    // index printed by a failing check pointing at the same image on the next run.
    QRandomGenerator random(4321);
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes = valid;
        for (int f = 0; f < 4; ++f)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
        cases.push_back(bytes);
    }
    return cases;
}

// The reader of an image in memory, which the SND archive uses, gives what the device
// reader gives for the same bytes, damaged ones among them.
TEST(Wav, AnImageInMemoryReadsAsTheDeviceDoes)
{
    const std::vector<QByteArray> cases = wavImages();
    for (size_t i = 0; i < cases.size(); ++i) {
        QByteArray bytes = cases[i];
        QBuffer buffer(&bytes);
        // Both offsets start at -1 and are compared even when no samples are found, so the two
        // readers must also agree on what they leave there.
        qint64 deviceOffset = -1;
        const KV::SoundSample fromDevice = KV::soundFromWAV(&buffer, &deviceOffset);
        qint64 imageOffset = -1;
        const KV::SoundSample fromImage = KV::soundFromWAV(cases[i], &imageOffset);
        EXPECT_EQ(fromImage.data, fromDevice.data) << i;
        EXPECT_EQ(fromImage.info.numSamples, fromDevice.info.numSamples) << i;
        EXPECT_EQ(fromImage.info.rate, fromDevice.info.rate) << i;
        EXPECT_EQ(fromImage.info.channels, fromDevice.info.channels) << i;
        EXPECT_EQ(fromImage.info.bits, fromDevice.info.bits) << i;
        EXPECT_EQ(imageOffset, deviceOffset) << i;
    }
}

// The layout the SND archive reads samples by places them where the image reader finds them.
TEST(Wav, TheLayoutOfAnImagePlacesTheSamplesWhereTheReaderFindsThem)
{
    const std::vector<QByteArray> cases = wavImages();
    for (size_t i = 0; i < cases.size(); ++i) {
        const QByteArray& image = cases[i];
        qint64 offset = -1;
        const KV::SoundSample expected = KV::soundFromWAV(image, &offset);
        const KV::WaveLayout layout = KV::waveLayout(image);
        // Fatal on a mismatch, since the length is used below to slice the image.
        ASSERT_EQ(layout.dataLength, expected.data.size()) << i;
        // Without samples only the length has to agree; the layout's offset and format are not
        // compared.
        if (expected.data.isEmpty())
            continue;
        EXPECT_EQ(layout.dataOffset, offset) << i;
        EXPECT_EQ(image.mid(int(layout.dataOffset), int(layout.dataLength)), expected.data) << i;
        EXPECT_EQ(layout.info.numSamples, expected.info.numSamples) << i;
        EXPECT_EQ(layout.info.rate, expected.info.rate) << i;
        EXPECT_EQ(layout.info.channels, expected.info.channels) << i;
        EXPECT_EQ(layout.info.bits, expected.info.bits) << i;
    }
}
