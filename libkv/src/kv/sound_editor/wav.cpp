#include "wav.h"
#include "kv/sound_editor/soundcodec.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <string>

namespace KV {

namespace {

const qint64 ReadChunk = 1 << 16;
const int RiffHeaderSize = 12;
const int FormatHeaderSize = 24;
const int HeaderSize = RiffHeaderSize + FormatHeaderSize + 8;

// Chunks begin on an even byte; without chunks after them the samples get no pad byte.
int padAfter(int dataBytes, int afterBytes)
{
    return (dataBytes & 1) && afterBytes > 0 ? 1 : 0;
}

void readId(QDataStream& stream, char (&id)[4])
{
    if (stream.readRawData(id, 4) != 4)
        std::fill(id, id + 4, '\0');
}

void writeId(QDataStream& stream, const char (&id)[4])
{
    stream.writeRawData(id, 4);
}

// At most `count` bytes from the device. Grows with what actually arrives, so a damaged
// size field never decides an allocation.
QByteArray readAtMost(QIODevice* device, qint64 count)
{
    if (count <= 0)
        return {};
    if (!device->isSequential())
        count = std::min(count, std::max<qint64>(0, device->size() - device->pos()));
    QByteArray result;
    while (qint64(result.size()) < count) {
        const qint64 want = std::min(ReadChunk, count - result.size());
        const int before = result.size();
        result.resize(before + int(want));
        const qint64 got = device->read(result.data() + before, want);
        result.resize(before + int(std::max<qint64>(0, got)));
        if (got < want && (got <= 0 || !device->isSequential() || device->atEnd()))
            break;
    }
    return result;
}

// Where a chunk's bytes lie in an image.
struct Span
{
    int start = 0;
    int length = 0;
};

// The data chunk whose header lies at `position` of the body that begins at `bodyStart` of
// image: the length it declares where the image holds that many bytes (an odd length leaves
// its pad byte out), else every byte after the header. A declared length of 0 with bytes
// after it, or one past the image, is a size a tool left stale. Nothing when the header is
// cut off.
Span dataChunk(const QByteArray& image, int bodyStart, int position)
{
    const int at = bodyStart + position;
    if (position < 0 || at > image.size() || image.size() - at < 8)
        return {};
    const quint32 declared = qFromLittleEndian<quint32>(image.constData() + at + 4);
    const int start = at + 8;
    const int held = image.size() - start;
    return {start, declared == 0 || declared > quint32(held) ? held : int(declared)};
}

// The data chunk's header in the body that begins at bodyStart, counted from the body.
int dataPosition(const QByteArray& image, int bodyStart, int fallback)
{
    const int found = image.indexOf("data", bodyStart);
    return found - bodyStart > 0 ? found - bodyStart : fallback;
}

SampleInfo infoOf(const WaveFormatHeader& format, int dataBytes)
{
    SampleInfo info;
    info.channels = format.channels;
    info.bits = format.bits;
    info.rate = format.rate;
    // The frames follow from the bytes there; a byte rate of 0 is a damaged field, not an
    // empty sound.
    const quint32 frame = info.frameSize();
    info.numSamples = frame != 0 ? quint32(dataBytes) / frame : 0;
    return info;
}

// Where the sample of a WAV image lies when its body (the chunks after the RIFF header)
// begins at bodyStart; not pcm when the body holds no PCM format.
struct BodyLayout
{
    bool pcm = false;
    SampleInfo info;
    Span data;
    qint64 dataOffset = 0; // counted from the RIFF header
};

// The format header at `at` of image, its fields as the stream operator reads them; false
// when the image ends before the header does. Read in place: an archive lays out many images.
bool formatAt(const QByteArray& image, int at, WaveFormatHeader& format)
{
    if (at < 0 || image.size() - at < FormatHeaderSize)
        return false;
    const char* bytes = image.constData() + at;
    std::copy_n(bytes, 4, format.id);
    format.size = qFromLittleEndian<quint32>(bytes + 4);
    format.format = qFromLittleEndian<quint16>(bytes + 8);
    format.channels = qFromLittleEndian<quint16>(bytes + 10);
    format.rate = qFromLittleEndian<quint32>(bytes + 12);
    format.byteRate = qFromLittleEndian<quint32>(bytes + 16);
    format.blockAlign = qFromLittleEndian<quint16>(bytes + 20);
    format.bits = qFromLittleEndian<quint16>(bytes + 22);
    return true;
}

BodyLayout layoutOfBody(const QByteArray& image, int bodyStart)
{
    WaveFormatHeader format;
    BodyLayout layout;
    if (!formatAt(image, bodyStart, format) || std::string(format.id, 3) != "fmt" || format.format != 1)
        return layout;
    const int position = dataPosition(image, bodyStart, FormatHeaderSize);
    layout.pcm = true;
    layout.data = dataChunk(image, bodyStart, position);
    layout.info = infoOf(format, layout.data.length);
    layout.dataOffset = RiffHeaderSize + position + 8;
    return layout;
}

// The sample where layout places it in image; the sample's bytes are the one copy made.
SoundSample sampleOf(const QByteArray& image, const BodyLayout& layout, qint64* dataOffset)
{
    if (!layout.pcm)
        return {};
    SoundSample sample;
    sample.data = image.mid(layout.data.start, layout.data.length);
    sample.info = layout.info;
    if (dataOffset)
        *dataOffset = layout.dataOffset;
    return sample;
}

// The layout of a WAV image held in memory, read as a device over it would be.
BodyLayout layoutOfImage(const QByteArray& image)
{
    if (image.size() < RiffHeaderSize || std::string(image.constData() + 8, 4) != "WAVE")
        return {};
    return layoutOfBody(image, RiffHeaderSize);
}

} // namespace

QDataStream& operator>>(QDataStream& stream, WaveRIFFHeader& header)
{
    readId(stream, header.id);
    stream >> header.size;
    readId(stream, header.form);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const WaveRIFFHeader& header)
{
    writeId(stream, header.id);
    stream << header.size;
    writeId(stream, header.form);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, WaveFormatHeader& header)
{
    readId(stream, header.id);
    stream >> header.size >> header.format >> header.channels >> header.rate >> header.byteRate
           >> header.blockAlign >> header.bits;
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const WaveFormatHeader& header)
{
    writeId(stream, header.id);
    stream << header.size << header.format << header.channels << header.rate << header.byteRate
           << header.blockAlign << header.bits;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, WaveDataHeader& header)
{
    readId(stream, header.id);
    stream >> header.size;
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const WaveDataHeader& header)
{
    writeId(stream, header.id);
    stream << header.size;
    return stream;
}

SoundSample soundFromWAV(QIODevice* device)
{
    return soundFromWAV(device, nullptr);
}

SoundSample soundFromWAV(QIODevice* device, qint64* dataOffset)
{
    if (!SoundCodec::openForReading(device))
        return {};
    QDataStream stream(device);
    stream.setByteOrder(QDataStream::LittleEndian);
    WaveRIFFHeader riff;
    stream >> riff;
    if (stream.status() != QDataStream::Ok || std::string(riff.form, 4) != "WAVE")
        return {};

    // Tools that append chunks without updating the RIFF size leave it short of the image:
    // the data chunk's own length says where the samples end.
    const qint64 declared = qint64(riff.size) - 4;
    const qint64 held = device->isSequential() ? declared : device->size() - device->pos();
    const QByteArray body = readAtMost(device, std::max(declared, held));
    return sampleOf(body, layoutOfBody(body, 0), dataOffset);
}

SoundSample soundFromWAV(const QByteArray& image, qint64* dataOffset)
{
    return sampleOf(image, layoutOfImage(image), dataOffset);
}

WaveLayout waveLayout(const QByteArray& image)
{
    const BodyLayout body = layoutOfImage(image);
    WaveLayout layout;
    if (body.pcm && body.data.length > 0) {
        layout.info = body.info;
        layout.dataOffset = body.data.start;
        layout.dataLength = body.data.length;
    }
    return layout;
}

SampleInfo soundInfoFromWAV(QIODevice* device)
{
    if (!SoundCodec::openForReading(device))
        return {};
    const QByteArray image = readAtMost(device, std::numeric_limits<qint64>::max());
    QDataStream stream(image);
    stream.setByteOrder(QDataStream::LittleEndian);
    WaveRIFFHeader riff;
    WaveFormatHeader format;
    stream >> riff >> format;
    if (stream.status() != QDataStream::Ok || format.format != 1)
        return {};
    return infoOf(format, dataChunk(image, 0, dataPosition(image, 0, RiffHeaderSize + FormatHeaderSize)).length);
}

bool soundToWAV(const SoundSample& sample, QIODevice* device)
{
    return soundToWAV(sample, device, QByteArray());
}

bool soundToWAV(const SoundSample& sample, QIODevice* device, const QByteArray& chunksAfter)
{
    if (!SoundCodec::openForWriting(device))
        return false;
    const int size = sample.data.size();
    const QByteArray after = size > 0 ? chunksAfter : QByteArray();
    const QByteArray pad(padAfter(size, after.size()), '\0');
    WaveRIFFHeader riff;
    riff.size = wavImageSize(size, after.size()) - 8;
    WaveFormatHeader format;
    format.channels = sample.info.channels;
    format.rate = sample.info.rate;
    format.bits = sample.info.bits;
    format.blockAlign = quint16((quint32(sample.info.bits) * sample.info.channels) >> 3);
    format.byteRate = format.rate * format.blockAlign;
    WaveDataHeader data;
    data.size = size;

    QDataStream stream(device);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << riff << format << data;
    for (const QByteArray& bytes : {sample.data, pad, after})
        if (stream.writeRawData(bytes.constData(), bytes.size()) != bytes.size())
            return false;
    return stream.status() == QDataStream::Ok;
}

int wavImageSize(int dataBytes, int afterBytes)
{
    const int after = dataBytes > 0 ? afterBytes : 0;
    return HeaderSize + dataBytes + padAfter(dataBytes, after) + after;
}

} // namespace KV
