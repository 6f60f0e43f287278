/*
 * Builds sound samples and byte streams with known content, and passes them through the sound
 * formats' readers and writers in memory or on disk. ramp(), sine() and silentMp3() compute their
 * data from the arguments alone, so two calls with equal arguments give equal bytes. encode() and
 * decode() are the two halves of a round trip, while FailingDevice drives the error path of a
 * writer.
 */
#include "soundtestdata.h"

#include "kv/sound_editor/formats/soundfile.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cmath>

namespace SoundTest {

KV::SoundSample ramp(quint16 channels, quint16 bits, quint32 rate, quint32 frames)
{
    KV::SoundSample s;
    s.info.channels = channels;
    s.info.bits = bits;
    s.info.rate = rate;
    s.info.numSamples = frames;
    const int bytes = bits / 8;
    s.data.resize(int(frames * channels * bytes));
    const quint64 values = quint64(frames) * channels;
    for (quint64 i = 0; i < values; ++i) {
        // a step that visits extremes and odd values in every byte
        const quint32 v = quint32(i * 2654435761u);
        // Lowest byte first, so narrow widths keep the low bytes: for i = 1, v is 0x9E3779B1,
        // which 16 bits store as B1 79.
        for (int b = 0; b < bytes; ++b)
            s.data[int(i * bytes + b)] = char(v >> (8 * b));
    }
    return s;
}

KV::SoundSample sine(quint16 channels, quint32 rate, quint32 frames)
{
    KV::SoundSample s;
    s.info.channels = channels;
    s.info.bits = 16;
    s.info.rate = rate;
    s.info.numSamples = frames;
    s.data.resize(int(frames * channels * 2));
    for (quint32 f = 0; f < frames; ++f)
        for (quint16 c = 0; c < channels; ++c) {
            // Each channel is shifted by c radians, so the channels differ and a swap would show.
            const double v = 0.5 * std::sin(2 * M_PI * 440.0 * f / rate + c);
            qToLittleEndian<qint16>(qint16(std::lround(v * 32767)), s.data.data() + 2 * (f * channels + c));
        }
    return s;
}

QByteArray silentMp3(int frames, bool stereo)
{
    // 128 kbit/s at 48000 Hz: 144 * 128000 / 48000 = 384 bytes a frame, never padded.
    QByteArray frame(384, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB); // MPEG-1, Layer III, no CRC
    frame[2] = char(0x94); // 128 kbit/s, 48000 Hz
    // The top two bits are the channel mode: 00 is stereo, 11 a single channel.
    frame[3] = char(stereo ? 0x00 : 0xC0);
    // zero side information: no main data, every granule silent
    QByteArray stream;
    for (int i = 0; i < frames; ++i)
        stream += frame;
    return stream;
}

bool writeSound(const QString& path, const char* format, const KV::SoundSample& sample)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && KV::saveSound(&file, format, sample);
}

QByteArray encode(const char* format, const KV::SoundSample& sample)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may have written part of the data already; returning an empty array drops it.
    if (!KV::saveSound(&buffer, format, sample))
        return {};
    return bytes;
}

KV::SoundSample decode(const char* format, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    KV::SoundSample sample;
    KV::loadSound(&buffer, format, sample);
    return sample;
}

FailingDevice::FailingDevice(qint64 capacity)
    : m_left(capacity)
{
    open(QIODevice::WriteOnly);
}

qint64 FailingDevice::writeData(const char*, qint64 length)
{
    // A write that does not fit is refused whole, not shortened: with 10 bytes left, one of 12
    // takes nothing.
    if (m_left < length)
        return -1;
    m_left -= length;
    return length;
}

} // namespace SoundTest
