/*
 * Feeds broken sound data to KV::loadSound and checks that each read ends in a consistent sample
 * or in a failure with a message. One test cuts valid WAV, FLAC, OGG and MP3 bytes, overwrites
 * some at random and also tries pure noise; its random choices come from one printed seed, so a
 * failing run can be repeated. The other writes impossible values into a WAV header at fixed
 * offsets.
 */
#include "support/soundtestdata.h"

#include "kv/sound_editor/formats/soundfile.h"
#include "kv/sound_editor/wav.h"

#include <QBuffer>
#include <QDateTime>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace SoundTest;

namespace {

// Reads bytes as format: either a consistent sound or a failure with a message.
void expectSafe(const char* format, QByteArray bytes, const std::string& what)
{
    // The buffer works on the parameter itself, not on a copy, so bytes has to live as long as it
    // does.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    KV::SoundSample sample;
    QString message;
    if (KV::loadSound(&buffer, format, sample, &message)) {
        EXPECT_NE(sample.info.rate, 0u) << what;
        // Widened to 64 bits before the product, so that a huge announced frame count cannot wrap
        // to a small number and pass.
        EXPECT_LE(qint64(sample.info.numSamples) * sample.info.frameSize(), qint64(sample.data.size())) << what;
    } else {
        EXPECT_FALSE(message.isEmpty()) << what;
    }
}

quint32 seed()
{
    // Text that is no number gives seed 0; an unset or empty variable takes the low 32 bits of the
    // clock.
    const QByteArray fixed = qgetenv("KV_FUZZ_SEED");
    return fixed.isEmpty() ? quint32(QDateTime::currentMSecsSinceEpoch()) : fixed.toUInt();
}

} // namespace

TEST(SoundFuzz, DamagedFilesFailWithAMessage)
{
    const quint32 s = seed();
    std::cout << "sound fuzz seed " << s << " (KV_FUZZ_SEED repeats it)" << std::endl;
    QRandomGenerator random(s);
    const KV::SoundSample source = sine(2, 22050, 3000);
    const std::pair<const char*, QByteArray> valid[] = {
        {"WAV", encode("WAV", source)},
        {"FLAC", encode("FLAC", source)},
        {"OGG", encode("OGG", source)},
        {"MP3", silentMp3(6, true)},
    };
    for (const auto& [format, bytes] : valid) {
        ASSERT_FALSE(bytes.isEmpty()) << format;
        expectSafe(format, QByteArray(), std::string(format) + " empty");
        for (int n : {1, 4, 12, 40, 44, 100, bytes.size() / 2, bytes.size() - 1})
            expectSafe(format, bytes.left(n), std::string(format) + " cut at " + std::to_string(n));
        for (int round = 0; round < 150; ++round) {
            QByteArray damaged = bytes;
            // 1 to 16 overwrites. One may hit the same place twice or write the value already
            // there, so a damaged file can still be valid and a successful read is accepted.
            const int flips = 1 + int(random.bounded(16));
            for (int f = 0; f < flips; ++f)
                damaged[int(random.bounded(damaged.size()))] = char(random.bounded(256));
            // Rounds 0, 4, 8 and so on also lose their end: the new length is 0 to size - 1, so at
            // least one byte goes.
            if (round % 4 == 0)
                damaged.truncate(int(random.bounded(damaged.size())));
            expectSafe(format, damaged, std::string(format) + " round " + std::to_string(round));
        }
        for (int round = 0; round < 20; ++round) {
            QByteArray noise(1 + int(random.bounded(4096)), '\0');
            for (char& c : noise)
                c = char(random.bounded(256));
            expectSafe(format, noise, std::string(format) + " noise " + std::to_string(round));
        }
    }
}

TEST(SoundFuzz, ImpossibleHeadersFailWithAMessage)
{
    QByteArray wav = encode("WAV", sine(1, 8000, 100));
    QByteArray zeroRate = wav;
    qToLittleEndian<quint32>(0, zeroRate.data() + 24);
    QByteArray huge = wav;
    qToLittleEndian<quint32>(0x80000000u, huge.data() + 40);
    // The RIFF size counts what follows its first 8 bytes: 36 (0x24) header bytes plus the
    // announced data size, so both sizes agree on the lie.
    qToLittleEndian<quint32>(0x80000024u, huge.data() + 4);
    QByteArray noWidth = wav;
    qToLittleEndian<quint16>(0, noWidth.data() + 34);
    for (const QByteArray& bytes : {zeroRate, huge, noWidth}) {
        QBuffer buffer;
        buffer.setData(bytes);
        KV::SoundSample sample;
        QString message;
        const bool read = KV::loadSound(&buffer, "WAV", sample, &message);
        if (read) {
            // 2^31 announced frames: only the 100 there are read
            EXPECT_EQ(sample.info.numSamples, 100u);
        } else {
            EXPECT_FALSE(message.isEmpty());
        }
    }
    // The loop above would accept a zero rate that was read with 100 frames; here the read has to
    // fail and the message has to name the rate.
    QBuffer zero;
    zero.setData(zeroRate);
    KV::SoundSample sample;
    QString message;
    EXPECT_FALSE(KV::loadSound(&zero, "WAV", sample, &message));
    EXPECT_TRUE(message.contains(QStringLiteral("rate of 0"))) << message.toStdString();
}
