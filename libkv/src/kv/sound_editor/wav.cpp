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

// The first bytes of an image of `total` bytes (all of them when they are as many).
struct Prefix
{
    const QByteArray& bytes;
    qint64 total;

    bool whole() const { return bytes.size() >= total; }
    // Whether the bytes before `end` of the image are in the prefix.
    bool holds(qint64 end) const { return end <= bytes.size() || end > total; }
};

// The data chunk whose header lies at `position` of the body that begins at `bodyStart` of
// image: its bytes as far as the image holds them; with toEnd every byte after the header,
// whatever size it declares. Nothing when the header is cut off or declares no bytes. False
// when the prefix lacks the header.
bool dataChunk(const Prefix& image, int bodyStart, int position, bool toEnd, Span& span)
{
    span = {};
    const qint64 at = bodyStart + qint64(position);
    if (position < 0 || at > image.total || image.total - at < 8)
        return true;
    if (!image.holds(at + 8))
        return false;
    const qint32 declared = qFromLittleEndian<qint32>(image.bytes.constData() + at + 4);
    if (declared <= 0 && !toEnd)
        return true;
    const qint64 start = at + 8;
    const qint64 held = image.total - start;
    span = {int(start), int(toEnd ? held : std::min<qint64>(declared, held))};
    return true;
}

// The data chunk's header in the body that begins at bodyStart, counted from the body. False
// when the prefix does not show where it is.
bool dataPosition(const Prefix& image, int bodyStart, int fallback, int& position)
{
    const int found = image.bytes.indexOf("data", bodyStart);
    if (found < 0 && !image.whole())
        return false;
    position = found - bodyStart > 0 ? found - bodyStart : fallback;
    return true;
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
// begins at bodyStart.
struct BodyLayout
{
    bool settled = false;
    bool pcm = false;
    SampleInfo info;
    Span data;
    qint64 dataOffset = 0; // counted from the RIFF header
};

BodyLayout layoutOfBody(const Prefix& image, int bodyStart, bool stale)
{
    BodyLayout layout;
    if (!image.holds(bodyStart + qint64(FormatHeaderSize)))
        return layout;
    QDataStream bodyStream(QByteArray::fromRawData(image.bytes.constData() + bodyStart,
                                                   image.bytes.size() - bodyStart));
    bodyStream.setByteOrder(QDataStream::LittleEndian);
    WaveFormatHeader format;
    bodyStream >> format;
    layout.settled = true;
    if (bodyStream.status() != QDataStream::Ok || std::string(format.id, 3) != "fmt"
        || format.format != 1)
        return layout;
    int position = 0;
    layout.settled = dataPosition(image, bodyStart, FormatHeaderSize, position)
        && dataChunk(image, bodyStart, position, stale, layout.data);
    layout.pcm = true;
    layout.info = infoOf(format, layout.data.length);
    layout.dataOffset = RiffHeaderSize + position + 8;
    return layout;
}

// The sample of a WAV image whose body begins at bodyStart; the sample's bytes are the one
// copy made.
SoundSample sampleOfBody(const QByteArray& image, int bodyStart, bool stale, qint64* dataOffset)
{
    const BodyLayout layout = layoutOfBody({image, image.size()}, bodyStart, stale);
    if (!layout.pcm)
        return {};
    SoundSample sample;
    sample.data = image.mid(layout.data.start, layout.data.length);
    sample.info = layout.info;
    if (dataOffset)
        *dataOffset = layout.dataOffset;
    return sample;
}

// The RIFF size of an image, counted from its form; false when it is no WAV file.
bool riffDeclared(const QByteArray& image, qint64& declared)
{
    QDataStream stream(QByteArray::fromRawData(image.constData(), RiffHeaderSize));
    stream.setByteOrder(QDataStream::LittleEndian);
    WaveRIFFHeader riff;
    stream >> riff;
    declared = qint64(riff.size) - 4;
    return std::string(riff.form, 4) == "WAVE";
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

    // Tools that append chunks or samples without updating the RIFF size leave it short of
    // the image: then the image, not the size, says where the sound ends.
    const qint64 declared = qint64(riff.size) - 4;
    const qint64 held = device->isSequential() ? declared : device->size() - device->pos();
    const QByteArray body = readAtMost(device, std::max(declared, held));
    return sampleOfBody(body, 0, held > declared, dataOffset);
}

SoundSample soundFromWAV(const QByteArray& image, qint64* dataOffset)
{
    qint64 declared = 0;
    if (image.size() < RiffHeaderSize || !riffDeclared(image, declared))
        return {};
    return sampleOfBody(image, RiffHeaderSize, image.size() - RiffHeaderSize > declared, dataOffset);
}

WaveLayout waveLayout(const QByteArray& prefix, qint64 imageSize)
{
    WaveLayout layout;
    qint64 declared = 0;
    if (imageSize < RiffHeaderSize || prefix.size() < RiffHeaderSize) {
        layout.settled = imageSize < RiffHeaderSize;
        return layout;
    }
    if (!riffDeclared(prefix, declared)) {
        layout.settled = true;
        return layout;
    }
    const BodyLayout body = layoutOfBody({prefix, imageSize}, RiffHeaderSize,
                                         imageSize - RiffHeaderSize > declared);
    layout.settled = body.settled;
    if (body.pcm && body.data.length > 0) {
        layout.info = body.info;
        layout.dataOffset = body.dataOffset;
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
    const Prefix whole{image, image.size()};
    int position = 0;
    Span data;
    dataPosition(whole, 0, RiffHeaderSize + FormatHeaderSize, position);
    dataChunk(whole, 0, position, false, data);
    return infoOf(format, data.length);
}

bool soundToWAV(const SoundSample& sample, QIODevice* device)
{
    if (!SoundCodec::openForWriting(device))
        return false;
    const int size = sample.data.size();
    WaveRIFFHeader riff;
    riff.size = size + 36;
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
    if (stream.writeRawData(sample.data.constData(), size) != size)
        return false;
    return stream.status() == QDataStream::Ok;
}

} // namespace KV
