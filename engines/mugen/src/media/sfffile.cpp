#include "sfffile.h"

#include "media/sffcodec.h"

#include "kv/cache/crc.h"
#include "kv/image/imageinfo.h"
#include "kv/core/jobstats.h"
#include "kv/image/pcx.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileDevice>
#include <QHash>
#include <QSet>
#include <QtConcurrent>
#include <QtEndian>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>

namespace {

const char Signature[12] = {'E', 'l', 'e', 'c', 'b', 'y', 't', 'e', 'S', 'p', 'r', 0};
const char Banner[] = "Saved by Korvane - https://korvane.org/";
constexpr int HeaderSize = 512;
constexpr int V1SubHeaderSize = 32;
constexpr int V2PaletteNodeSize = 16;
constexpr int V2SpriteNodeSize = 28;
constexpr int PaletteBytes = 1024;
constexpr int PCXColourBytes = 768;
constexpr int PCXHeaderBytes = 128;
constexpr char PCXPaletteMarker = 12;

// Whether [offset, offset + length) lies inside a range of `size` bytes.
bool fits(quint64 offset, quint64 length, quint64 size)
{
    return offset <= size && length <= size - offset;
}

// 256 opaque black colours as red, green, blue, alpha bytes.
QByteArray blackPalette()
{
    QByteArray rgba(PaletteBytes, 0);
    for (int i = 3; i < PaletteBytes; i += 4)
        rgba[i] = char(255);
    return rgba;
}

// The colour table over opaque black with colour 0 transparent.
QByteArray paletteFromTable(const QVector<QRgb>& table)
{
    QByteArray rgba = blackPalette();
    for (int i = 0; i < qMin(256, table.size()); ++i) {
        rgba[4 * i] = char(qRed(table[i]));
        rgba[4 * i + 1] = char(qGreen(table[i]));
        rgba[4 * i + 2] = char(qBlue(table[i]));
    }
    rgba[3] = 0;
    return rgba;
}

// 32 colours when colours 31 to 254 all repeat colour 255, else 256.
quint16 usedColours(const QByteArray& rgba)
{
    for (int i = 31; i < 255; ++i)
        if (std::memcmp(rgba.constData() + 4 * i, rgba.constData() + 4 * 255, 4) != 0)
            return 256;
    return 32;
}

QImage::Format formatOfDepth(int depth)
{
    switch (depth) {
    case 5:
    case 8: return QImage::Format_Indexed8;
    case 24: return QImage::Format_RGB32;
    case 32: return QImage::Format_ARGB32;
    default: return QImage::Format_Invalid;
    }
}

// 256 colours stored as red, green, blue triples.
QVector<QRgb> colourTableOf(const char* rgb)
{
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(uchar(rgb[3 * i]), uchar(rgb[3 * i + 1]), uchar(rgb[3 * i + 2]));
    return table;
}

KV::ImageInfo infoOf(const QImage& image)
{
    return KV::ImageInfo{quint16(image.width()), quint16(image.height()), image.format()};
}

// Root of a link chain (links always point to earlier entries once read).
template <typename List>
int linkRoot(const List& list, int index)
{
    while (index >= 0 && list[index].link >= 0 && list[index].link < index)
        index = list[index].link;
    return index;
}

// One version 1.01 sprite while loading. Its data stay empty when the image does not decode.
struct SpriteItem1
{
    static constexpr unsigned codec = SFFFile::PCX;
    SFFv1SubHeader header;
    QByteArray data;
    QImage image;
    // The image's colour table, kept when the image is dropped.
    QVector<QRgb> colours;
    KV::ImageInfo info;
    unsigned crc = 0;
};

void decodeSprite1(SpriteItem1& item)
{
    QBuffer buffer(&item.data);
    buffer.open(QIODevice::ReadOnly);
    bool ownPalette = false;
    if (!KV::loadPCX(item.image, &buffer, &ownPalette) || item.image.format() != QImage::Format_Indexed8) {
        item.image = QImage();
        item.data.clear();
        return;
    }
    buffer.close();
    if (ownPalette)
        return;
    const int markerAt = item.data.size() - PCXColourBytes - 1;
    const bool carriesColours = item.header.samePalette != 1;
    if (carriesColours && markerAt >= PCXHeaderBytes && item.data.at(markerAt) == PCXPaletteMarker) {
        // The pixel packets run into the palette behind them: its colours are the last 768
        // bytes. Stored again as a sound PCX, so that writing its colours leaves the pixels be.
        item.image.setColorTable(colourTableOf(item.data.constData() + markerAt + 1));
        item.data = SFFCodec::encodeImage(SFFFile::PCX, item.image);
        if (item.data.isEmpty())
            item.image = QImage();
        return;
    }
    // Kept with a palette of its own so that the stored PCX always carries its colours.
    if (!item.data.endsWith(PCXPaletteMarker))
        item.data.append(PCXPaletteMarker);
    QByteArray colours(PCXColourBytes, 0);
    const QVector<QRgb> table = item.image.colorTable();
    for (int i = 0; i < qMin(256, table.size()); ++i) {
        colours[3 * i] = char(qRed(table[i]));
        colours[3 * i + 1] = char(qGreen(table[i]));
        colours[3 * i + 2] = char(qBlue(table[i]));
    }
    item.data.append(colours);
}

void processSprite1(SpriteItem1& item)
{
    decodeSprite1(item);
    item.colours = item.image.colorTable();
}

// Bytes of a PNG file from its signature to the end of its IHDR fields.
constexpr int PNGHeaderBytes = 8 + 8 + 13;

// Bytes of one row of a PNG file as its header describes them (bit depth and colour type).
quint64 pngRowBytes(quint32 width, const uchar* png)
{
    // Samples of a pixel by colour type: grey 0, truecolour 2, indexed 3, grey and alpha 4,
    // truecolour and alpha 6.
    static const unsigned samples[7] = {1, 1, 3, 1, 2, 1, 4};
    const unsigned depth = png[24];
    const unsigned type = png[25];
    return (quint64(width) * depth * (type < 7 ? samples[type] : 1) + 7) / 8;
}

// Why the data of a version 2 sprite (its node's bytes, the size word of the compressed
// codecs in front) cannot be an image of the size its node declares; empty when they can. The
// run codecs' size word tells the decoded bytes (some tools write the bits), raw rows come
// exactly that many, and an embedded PNG has its own size in its header.
QString sizeDisagreement(const SFFv2Sprite& node, const uchar* data, quint64 length)
{
    if (formatOfDepth(node.depth) == QImage::Format_Invalid)
        return QStringLiteral("a depth of %1 bits is unknown").arg(node.depth);
    if (node.width == 0 || node.height == 0)
        return QStringLiteral("it has data but no size");
    const quint64 pixels = quint64(node.width) * node.height;
    const quint64 bytes = pixels * quint64(qMax<int>(node.depth, 8)) / 8;
    if (bytes > KV::MaxDecodedImageBytes)
        return QStringLiteral("an image of %1 x %2 is too large").arg(node.width).arg(node.height);
    const QString size = QStringLiteral("%1 x %2").arg(node.width).arg(node.height);
    if (node.compression == 0) {
        if (length != pixels * node.depth / 8 && length != bytes + 4)
            return QStringLiteral("raw data of %1 bytes do not fit the image of %2").arg(length).arg(size);
        return {};
    }
    const unsigned codec = SFFCodec::codecOfCompression(node.compression);
    if (codec == 0)
        return QStringLiteral("compression %1 is unknown").arg(node.compression);
    if (codec == SFFFile::PNG) {
        if (length < 4 + PNGHeaderBytes || std::memcmp(data + 4, "\x89PNG\r\n\x1a\n", 8) != 0)
            return QStringLiteral("its data are no PNG file");
        const quint32 width = qFromBigEndian<quint32>(data + 4 + 16);
        const quint32 height = qFromBigEndian<quint32>(data + 4 + 20);
        if (width != node.width || height != node.height)
            return QStringLiteral("its PNG file is %1 x %2, not %3").arg(width).arg(height).arg(size);
        // Its rows, each with its filter byte, are at most so many times the file.
        if (quint64(height) * (1 + pngRowBytes(width, data + 4)) > KV::MaxInflateRatio * (length - 4))
            return QStringLiteral("%1 bytes of PNG cannot hold %2 pixels").arg(length - 4).arg(size);
        return {};
    }
    const quint32 word = qFromLittleEndian<quint32>(data);
    if (word != bytes && word != bytes * 8)
        return QStringLiteral("%1 pixels are not the %2 bytes its data decode to").arg(size).arg(word);
    if ((length - 4) * SFFCodec::MaxRunExpansion < bytes)
        return QStringLiteral("%1 bytes of data cannot hold %2 pixels").arg(length - 4).arg(size);
    return {};
}

// One version 2 sprite while loading.
struct SpriteItem2
{
    SFFv2Sprite node;
    QByteArray data;
    unsigned codec = 0;
    QImage image;
    KV::ImageInfo info;
    unsigned crc = 0;
};

void processSprite2(SpriteItem2& item)
{
    const QImage::Format format = formatOfDepth(item.node.depth);
    if (format == QImage::Format_Invalid || !item.node.width || !item.node.height || item.data.isEmpty()) {
        item.data.clear();
        return;
    }
    const KV::ImageInfo info{item.node.width, item.node.height, format};
    if (item.node.compression == 0) {
        item.image = SFFCodec::decodeImage(1, info, item.data);
        item.data.clear();
        item.codec = SFFFile::Decoded;
        return;
    }
    // The size was held against the data when it was read (sizeDisagreement).
    const unsigned codec = SFFCodec::codecOfCompression(item.node.compression);
    item.image = SFFCodec::decodeImage(codec, info, item.data);
    if (item.image.isNull()) {
        // Broken data: a blank image of the recorded size.
        item.image = QImage(info.width, info.height, format);
        item.image.fill(0);
        item.data.clear();
        item.codec = SFFFile::Decoded;
        return;
    }
    item.codec = codec;
}

// Drops the decoded image of an item, keeping its size and format and its bytes as stored.
template <typename Item>
void keepStoredOnly(Item& item)
{
    item.info = infoOf(item.image);
    if (item.codec == SFFFile::Decoded)
        item.data = SFFCodec::imageBytes(item.image);
    item.image = QImage();
}

// Files from this size on are read in slices at once.
constexpr qint64 SlicedReadBytes = 1 << 20;

// The rest of the file from its position, read in `slices` slices on the global pool through
// the file's own handle (whatever replaces the file by name meanwhile is not mixed in); empty
// when a slice comes short: the file changed or failed meanwhile.
QByteArray readSlices(QFileDevice* file, int slices)
{
    const int handle = file->handle();
    const qint64 start = file->pos();
    const qint64 length = file->size() - start;
    QByteArray bytes(int(length), Qt::Uninitialized);
    char* const target = bytes.data();
    std::atomic<bool> complete{true};
    QVector<int> parts(slices);
    std::iota(parts.begin(), parts.end(), 0);
    QtConcurrent::blockingMap(parts, [&](int part) {
        qint64 from = length * part / slices;
        const qint64 to = length * (part + 1) / slices;
        while (from < to && complete) {
            const ssize_t got = ::pread(handle, target + from, size_t(to - from), off_t(start + from));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                complete = false;
            else
                from += got;
        }
    });
    if (!complete || !file->seek(start + length))
        return {};
    return bytes;
}

// The rest of the device from its position. One read call copies at the speed of one core:
// a large file is read in slices at once when the pool has several threads.
QByteArray readRest(QIODevice* device)
{
    auto* file = qobject_cast<QFileDevice*>(device);
    const int slices = QThreadPool::globalInstance()->maxThreadCount();
    if (!file || file->isSequential() || file->handle() < 0 || slices < 2)
        return device->readAll();
    const qint64 length = file->size() - file->pos();
    if (length < SlicedReadBytes || length >= std::numeric_limits<int>::max())
        return device->readAll();
    const QByteArray bytes = readSlices(file, slices);
    return bytes.isNull() ? device->readAll() : bytes;
}

} // namespace

QDataStream& operator>>(QDataStream& s, SFFv1SubHeader& h)
{
    s >> h.next >> h.length >> h.x >> h.y >> h.group >> h.index >> h.link >> h.samePalette;
    s.readRawData(h.comment, sizeof h.comment);
    return s;
}

QDataStream& operator<<(QDataStream& s, const SFFv1SubHeader& h)
{
    s << h.next << h.length << h.x << h.y << h.group << h.index << h.link << h.samePalette;
    s.writeRawData(h.comment, sizeof h.comment);
    return s;
}

QDataStream& operator>>(QDataStream& s, SFFv2Sprite& n)
{
    return s >> n.group >> n.index >> n.width >> n.height >> n.x >> n.y >> n.link >> n.compression
             >> n.depth >> n.offset >> n.length >> n.palette >> n.flags;
}

QDataStream& operator<<(QDataStream& s, const SFFv2Sprite& n)
{
    return s << n.group << n.index << n.width << n.height << n.x << n.y << n.link << n.compression
             << n.depth << n.offset << n.length << n.palette << n.flags;
}

QDataStream& operator>>(QDataStream& s, SFFv2Palette& n)
{
    return s >> n.group >> n.index >> n.colours >> n.link >> n.offset >> n.length;
}

QDataStream& operator<<(QDataStream& s, const SFFv2Palette& n)
{
    return s << n.group << n.index << n.colours << n.link << n.offset << n.length;
}

QVector<QRgb> sffColourTable(const QByteArray& rgba)
{
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    for (int i = 0; i < qMin(256, rgba.size() / 4); ++i) {
        const auto* c = reinterpret_cast<const uchar*>(rgba.constData() + 4 * i);
        table[i] = qRgba(c[0], c[1], c[2], c[3]);
    }
    return table;
}

QImage SFFFile::Sprite::pixels() const
{
    if (!image.isNull() || data.isEmpty())
        return image;
    if (codec != Decoded)
        return SFFCodec::decodeImage(codec, info, data);
    // Bytes of another size are no image of this one: nothing of its size is made for them.
    if (data.size() != KV::imageBytes(info))
        return QImage();
    QImage decoded(info.width, info.height, info.format);
    if (decoded.isNull())
        return QImage();
    std::memcpy(decoded.bits(), data.constData(), size_t(data.size()));
    return decoded;
}

QByteArray SFFFile::Sprite::storedBytes() const
{
    return codec == Decoded && !image.isNull() ? SFFCodec::imageBytes(image) : data;
}

KV::ImageInfo SFFFile::Sprite::pixelInfo() const
{
    return image.isNull() ? info : infoOf(image);
}

QString SFFFile::versionText(quint32 version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 24)
        .arg((version >> 16) & 0xff)
        .arg((version >> 8) & 0xff)
        .arg(version & 0xff);
}

const SFFFile::Sprite& SFFFile::imageSprite(int index) const
{
    return sprites[linkRoot(sprites, index)];
}

bool SFFFile::read(QIODevice* device, bool character, QString* error)
{
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly))) {
        if (error)
            *error = QStringLiteral("The file could not be opened.");
        return false;
    }
    return read(readRest(device), character, error);
}

bool SFFFile::read(const QByteArray& file, bool character, QString* error)
{
    sprites.clear();
    palettes.clear();
    messages.clear();
    QString failure;
    bool ok = false;
    if (file.size() < 16 || std::memcmp(file.constData(), Signature, sizeof Signature) != 0) {
        version = 0;
        failure = QStringLiteral("Not an SFF file.");
    } else {
        std::memcpy(&version, file.constData() + 12, 4);
        version = qFromLittleEndian(version);
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        stream.setByteOrder(QDataStream::LittleEndian);
        buffer.seek(16);
        const bool known = version == V101 || version == V200 || version == V201;
        if (known && file.size() < HeaderSize)
            failure = QStringLiteral("The header is truncated.");
        else if (version == V101)
            ok = readV1(file, buffer, stream, character, &failure);
        else if (known)
            ok = readV2(file, buffer, stream, &failure);
        else
            failure = QStringLiteral("SFF version '%1' not supported yet").arg(versionText(version));
    }
    if (!ok) {
        version = 0;
        sprites.clear();
        palettes.clear();
        if (error)
            *error = failure;
    }
    return ok;
}

template <typename Item>
void SFFFile::decodeAll(QVector<Item>& items, void (*decode)(Item&), const QByteArray& file) const
{
    if (progress)
        progress->setMaximum(unsigned(items.size()));
    KV::JobStats* stats = progress;
    const bool keep = keepImages;
    const char* const begin = file.constData();
    const char* const end = begin + file.size();
    // One task per sprite on the global pool, which also takes the pixels' identity while
    // they are fresh in that core's cache. Stored bytes still viewing the file become a copy
    // of their own there, so the file is never copied whole on the calling thread.
    QtConcurrent::blockingMap(items, [decode, stats, keep, begin, end](Item& item) {
        decode(item);
        if (!item.image.isNull())
            item.crc = CRC32(item.image.constBits(), int(item.image.sizeInBytes()));
        const std::less<const char*> before;
        if (!item.data.isEmpty() && !before(item.data.constData(), begin) && before(item.data.constData(), end))
            item.data = QByteArray(item.data.constData(), item.data.size());
        if (!keep && !item.image.isNull())
            keepStoredOnly(item);
        if (stats)
            stats->incrementValue();
    });
    if (progress)
        progress->setValue(unsigned(items.size()));
}

void SFFFile::step() const
{
    if (progress)
        progress->incrementValue();
}

QByteArray SFFFile::askCharacterColours() const
{
    KV::RGBA colours[256];
    for (KV::RGBA& c : colours)
        c = KV::RGBA(0, 0, 0, 255);
    if (characterColours)
        characterColours(colours);
    return QByteArray(reinterpret_cast<const char*>(colours), PaletteBytes);
}

bool SFFFile::readV1(const QByteArray& file, QBuffer& buffer, QDataStream& stream, bool character,
                     QString* error)
{
    const quint64 size = quint64(file.size());
    quint32 groups = 0, images = 0, first = 0, subHeaderSize = 0;
    stream >> groups >> images >> first >> subHeaderSize;
    Q_UNUSED(groups)
    Q_UNUSED(subHeaderSize)

    QVector<SpriteItem1> items;
    items.reserve(int(qMin<quint64>(images, size / V1SubHeaderSize)));
    quint64 pos = first;
    for (quint32 i = 0; i < images; ++i) {
        if (pos < HeaderSize || !fits(pos, V1SubHeaderSize, size)) {
            *error = QStringLiteral("Sprite %1: subheader offset %2 lies outside the file.").arg(i).arg(pos);
            return false;
        }
        SpriteItem1 item;
        buffer.seek(qint64(pos));
        stream >> item.header;
        const quint64 dataStart = pos + V1SubHeaderSize;
        const quint32 next = item.header.next;
        if (next != 0 && next < dataStart) {
            *error = QStringLiteral("Sprite %1: next subheader offset %2 lies before its data.").arg(i).arg(next);
            return false;
        }
        if (next == 0 && i + 1 < images) {
            *error = QStringLiteral("The sprite list ends after %1 of %2 sprites.").arg(i + 1).arg(images);
            return false;
        }
        if (item.header.length != 0) {
            // The next offset wins over the length field: never read past the next subheader.
            const quint64 length = next != 0 ? next - dataStart : item.header.length;
            if (!fits(dataStart, length, size)) {
                *error = QStringLiteral("Sprite %1: data of %2 bytes run past the end of the file.").arg(i).arg(length);
                return false;
            }
            item.data = QByteArray::fromRawData(file.constData() + dataStart, int(length));
        }
        items.append(item);
        pos = next;
    }
    decodeAll(items, processSprite1, file);

    auto appendPalette = [this](quint16 group, quint16 index, const QByteArray& rgba, quint16 colours) {
        Palette palette;
        palette.group = group;
        palette.index = index;
        palette.colours = colours;
        palette.rgba = rgba;
        palettes.append(palette);
        return palettes.size() - 1;
    };
    int characterPalette = -1;
    if (character && !items.isEmpty() && !items[0].colours.isEmpty())
        characterPalette = appendPalette(1, 1, paletteFromTable(items[0].colours), 256);

    QHash<QByteArray, int> ownColours; // colours → first palette outside group 1
    QHash<quint16, int> highestIndex;
    int previous = -1;
    sprites.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const SpriteItem1& item = items[i];
        Sprite sprite;
        sprite.group = item.header.group;
        sprite.index = item.header.index;
        sprite.x = item.header.x;
        sprite.y = item.header.y;
        sprite.comment = QString::fromLatin1(item.header.comment, int(qstrnlen(item.header.comment, 13)));
        const bool samePalette = item.header.samePalette == 1;
        if (item.header.length == 0) {
            if (item.header.link >= i) {
                messages << QStringLiteral("Sprite %1 incorrectly linked to index %2").arg(i).arg(item.header.link);
                sprite.palette = samePalette ? previous : -1;
            } else {
                sprite.link = item.header.link;
                sprite.palette = samePalette ? previous : sprites[sprite.link].palette;
            }
        } else {
            sprite.image = item.image;
            sprite.info = item.info;
            sprite.crc = item.crc;
            if (!item.data.isEmpty()) {
                sprite.codec = item.codec;
                sprite.data = item.data;
            } else {
                messages << QStringLiteral("Sprite %1 has no pixels: its PCX data do not decode.").arg(i);
            }
            const QVector<QRgb>& table = item.colours;
            if (character && (sprite.group == 0 || sprite.group == 9000) && sprite.index == 0) {
                if (characterPalette < 0)
                    characterPalette = appendPalette(1, 1, table.isEmpty() ? askCharacterColours() : paletteFromTable(table), 256);
                sprite.palette = characterPalette;
            } else if (samePalette && i > 0) {
                sprite.palette = previous;
            } else {
                const QByteArray colours = paletteFromTable(table);
                const auto found = ownColours.constFind(colours);
                if (found != ownColours.constEnd()) {
                    sprite.palette = found.value();
                } else {
                    const auto highest = highestIndex.constFind(sprite.group);
                    const quint16 number = highest == highestIndex.constEnd() ? 0 : quint16(highest.value() + 1);
                    sprite.palette = appendPalette(sprite.group, number, colours, usedColours(colours));
                    highestIndex[sprite.group] = number;
                    ownColours.insert(colours, sprite.palette);
                }
            }
        }
        previous = sprite.palette;
        sprites.append(sprite);
    }
    return true;
}

bool SFFFile::readV2(const QByteArray& file, QBuffer& buffer, QDataStream& stream, QString* error)
{
    const quint64 size = quint64(file.size());
    quint32 reserved, spriteOffset, spriteCount, paletteOffset, paletteCount, literalOffset,
        literalLength, translatedOffset, translatedLength;
    stream >> reserved >> reserved >> reserved >> reserved >> reserved >> spriteOffset >> spriteCount
        >> paletteOffset >> paletteCount >> literalOffset >> literalLength >> translatedOffset
        >> translatedLength;
    if (!fits(paletteOffset, quint64(paletteCount) * V2PaletteNodeSize, size)
        || !fits(spriteOffset, quint64(spriteCount) * V2SpriteNodeSize, size)
        || !fits(literalOffset, literalLength, size) || !fits(translatedOffset, translatedLength, size)) {
        *error = QStringLiteral("The header points outside the file.");
        return false;
    }

    buffer.seek(paletteOffset);
    palettes.reserve(int(paletteCount));
    for (quint32 i = 0; i < paletteCount; ++i) {
        SFFv2Palette node;
        stream >> node;
        Palette palette;
        palette.group = node.group;
        palette.index = node.index;
        palette.colours = qMin<quint16>(node.colours, 256);
        if (node.length != 0) {
            if (!fits(node.offset, node.length, literalLength)) {
                *error = QStringLiteral("Palette %1: colours lie outside the data block.").arg(i);
                return false;
            }
            palette.rgba = blackPalette();
            std::memcpy(palette.rgba.data(), file.constData() + literalOffset + node.offset,
                        qMin<quint32>(node.length, PaletteBytes));
            if (version == V200)
                for (int c = 0; c < 256; ++c)
                    palette.rgba[4 * c + 3] = char(c == 0 ? 0 : 255);
        } else if (node.link < i) {
            palette.link = node.link;
            palette.rgba = palettes[node.link].rgba;
        } else {
            messages << QStringLiteral("Palette %1 incorrectly linked to index %2").arg(i).arg(node.link);
            palette.colours = 0;
        }
        palettes.append(palette);
    }

    buffer.seek(spriteOffset);
    QVector<SpriteItem2> items;
    items.reserve(int(spriteCount));
    for (quint32 i = 0; i < spriteCount; ++i) {
        SpriteItem2 item;
        stream >> item.node;
        const SFFv2Sprite& node = item.node;
        if (node.length != 0) {
            const bool translated = node.flags & 1;
            const quint64 blockOffset = translated ? translatedOffset : literalOffset;
            if (!fits(node.offset, node.length, translated ? translatedLength : literalLength)) {
                *error = QStringLiteral("Sprite %1: data lie outside the data block.").arg(i);
                return false;
            }
            quint64 start = blockOffset + node.offset;
            quint64 length = node.length;
            if (node.compression != 0 && length < 4) {
                *error = QStringLiteral("Sprite %1: data of %2 bytes are too short.").arg(i).arg(length);
                return false;
            }
            const auto* data = reinterpret_cast<const uchar*>(file.constData() + start);
            const QString disagreement = sizeDisagreement(node, data, length);
            if (!disagreement.isEmpty()) {
                // It fails alone: no pixels of a size its data cannot be.
                messages << QStringLiteral("Sprite %1 has no pixels: %2.").arg(i).arg(disagreement);
                items.append(item);
                continue;
            }
            // Raw rows come without the size in front, except when the length says so.
            const quint64 pixels = quint64(node.width) * node.height * qMax<int>(node.depth, 8) / 8;
            if (node.compression != 0 || length == pixels + 4) {
                start += 4;
                length -= 4;
            }
            item.data = QByteArray::fromRawData(file.constData() + start, int(length));
        }
        items.append(item);
    }
    decodeAll(items, processSprite2, file);

    sprites.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const SpriteItem2& item = items[i];
        const SFFv2Sprite& node = item.node;
        Sprite sprite;
        sprite.group = node.group;
        sprite.index = node.index;
        sprite.x = node.x;
        sprite.y = node.y;
        sprite.flags = node.flags;
        if (node.depth <= 8) {
            if (node.palette < palettes.size())
                sprite.palette = node.palette;
            else
                messages << QStringLiteral("Sprite %1 incorrectly linked to palette index %2").arg(i).arg(node.palette);
        }
        if (node.length != 0) {
            sprite.image = item.image;
            sprite.info = item.info;
            sprite.crc = item.crc;
            sprite.data = item.data;
            sprite.codec = item.codec;
        } else if (node.width != 0 || node.height != 0) {
            // Without data and without a size the sprite has no pixels; with a size it is a
            // link, whatever its compression code says.
            if (node.link < i)
                sprite.link = node.link;
            else
                messages << QStringLiteral("Sprite %1 incorrectly linked to index %2").arg(i).arg(node.link);
        }
        sprites.append(sprite);
    }
    return true;
}

bool SFFFile::write(QIODevice* device, QString* error, QVector<Encoded>* encoded) const
{
    const QByteArray bytes = write(error, encoded);
    if (bytes.isEmpty())
        return false;
    if (device->write(bytes) != bytes.size()) {
        if (error)
            *error = device->errorString();
        return false;
    }
    return true;
}

QByteArray SFFFile::write(QString* error, QVector<Encoded>* encoded) const
{
    // One step a sprite, and for version 2 one a palette and one for the header.
    const unsigned steps = unsigned(sprites.size() + (version == V101 ? 0 : palettes.size() + 1));
    if (progress)
        progress->setMaximum(steps);
    QString failure;
    QByteArray bytes;
    if (version == V101)
        bytes = writeV1(&failure, encoded);
    else if (version == V200 || version == V201)
        bytes = writeV2(&failure, encoded);
    else
        failure = QStringLiteral("SFF version '%1' not supported yet").arg(versionText(version));
    if (bytes.isEmpty() && progress)
        progress->setValue(steps);
    if (bytes.isEmpty() && error)
        *error = failure;
    return bytes;
}

QByteArray SFFFile::writeV1(QString* error, QVector<Encoded>* encoded) const
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setByteOrder(QDataStream::LittleEndian);

    QSet<quint16> groups;
    bool samePaletteForAll = true;
    for (const Sprite& sprite : sprites) {
        groups.insert(sprite.group);
        if (sprite.palette != sprites.first().palette && !(sprite.group == 9000 && sprite.index == 1))
            samePaletteForAll = false;
    }
    stream.writeRawData(Signature, sizeof Signature);
    stream << version << quint32(groups.size()) << quint32(sprites.size()) << quint32(HeaderSize)
           << quint32(V1SubHeaderSize) << quint8(samePaletteForAll ? 1 : 0);
    QByteArray comment(HeaderSize - 33, 0);
    std::memcpy(comment.data() + 3, Banner, sizeof Banner - 1);
    stream.writeRawData(comment.constData(), comment.size());

    QVector<int> paletteOf(sprites.size());
    QVector<int> roots(sprites.size());
    int previous = -1;
    for (int i = 0; i < sprites.size(); ++i) {
        const Sprite& sprite = sprites[i];
        roots[i] = linkRoot(sprites, i);
        const Sprite& source = sprites[roots[i]];
        paletteOf[i] = source.hasPixels() ? sprite.palette : -1;
        const int palette = paletteOf[i];
        int link = -1;
        if (source.hasPixels())
            for (int j = 0; j < i && link < 0; ++j)
                if (roots[j] == roots[i] && (paletteOf[j] == palette || palette == previous))
                    link = j;
        const bool samePalette = palette == previous;
        previous = palette;

        if (!source.hasPixels()) {
            // A length of 0 would make it a copy of another sprite.
            *error = QStringLiteral("Sprite %1 has no pixels: version 1.01 cannot store an empty sprite.").arg(i);
            return QByteArray();
        }
        QByteArray data;
        if (link < 0) {
            if (source.pixelInfo().format != QImage::Format_Indexed8) {
                *error = QStringLiteral("Sprite %1 is not indexed: version 1.01 stores only indexed images.").arg(i);
                return QByteArray();
            }
            if (source.codec == PCX) {
                data = source.data;
            } else {
                QImage pcx = source.pixels();
                pcx.setColorTable(palette >= 0 ? sffColourTable(palettes[palette].rgba) : QVector<QRgb>(256, 0));
                data = SFFCodec::encodeImage(PCX, pcx);
                if (encoded && !data.isEmpty())
                    encoded->append({roots[i], PCX, data});
            }
            // A same-palette PCX drops its colours and keeps the 128-byte header.
            if (data.size() < (samePalette ? 128 + PCXColourBytes : PCXColourBytes)) {
                *error = QStringLiteral("Sprite %1 could not be stored as PCX.").arg(i);
                return QByteArray();
            }
            if (samePalette) {
                data.chop(PCXColourBytes);
            } else if (palette >= 0) {
                char* colours = data.data() + data.size() - PCXColourBytes;
                const QByteArray& rgba = palettes[palette].rgba;
                for (int c = 0; c < 256 && 4 * c + 2 < rgba.size(); ++c) {
                    colours[3 * c] = rgba[4 * c];
                    colours[3 * c + 1] = rgba[4 * c + 1];
                    colours[3 * c + 2] = rgba[4 * c + 2];
                }
            }
        }
        SFFv1SubHeader header;
        header.next = quint32(buffer.pos() + V1SubHeaderSize + data.size());
        header.length = quint32(data.size());
        header.x = sprite.x;
        header.y = sprite.y;
        header.group = sprite.group;
        header.index = sprite.index;
        header.link = quint16(qMax(link, 0));
        header.samePalette = samePalette ? 1 : 0;
        const QByteArray text = sprite.comment.toLatin1().left(13);
        std::memcpy(header.comment, text.constData(), size_t(text.size()));
        stream << header;
        stream.writeRawData(data.constData(), data.size());
        step();
    }
    return out;
}

int SFFFile::storedColours(const Palette& palette) const
{
    // Colours past the count are written as long as they differ from what reading leaves
    // there, so that a count below the stored colours keeps them.
    const QByteArray unstored = defaultColours();
    int colours = qMin(int(palette.colours), palette.rgba.size() / 4);
    for (int c = palette.rgba.size() / 4 - 1; c >= colours; --c)
        if (std::memcmp(palette.rgba.constData() + 4 * c, unstored.constData() + 4 * c, 4) != 0)
            return c + 1;
    return colours;
}

QByteArray SFFFile::defaultColours() const
{
    // Version 2.00 gives colour 0 alpha 0 and every other colour alpha 255.
    QByteArray rgba = blackPalette();
    if (version == V200)
        rgba[3] = 0;
    return rgba;
}

QByteArray SFFFile::writeV2(QString* error, QVector<Encoded>* encoded) const
{
    QByteArray literal, translated, nodes;
    QBuffer nodeBuffer(&nodes);
    nodeBuffer.open(QIODevice::WriteOnly);
    QDataStream nodeStream(&nodeBuffer);
    nodeStream.setByteOrder(QDataStream::LittleEndian);

    QVector<int> paletteRoots(palettes.size());
    for (int i = 0; i < palettes.size(); ++i) {
        const Palette& palette = palettes[i];
        paletteRoots[i] = linkRoot(palettes, i);
        SFFv2Palette node;
        node.group = palette.group;
        node.index = palette.index;
        node.colours = palette.colours;
        node.offset = quint32(literal.size());
        int link = -1;
        for (int j = 0; j < i && link < 0; ++j)
            if (paletteRoots[j] == paletteRoots[i])
                link = j;
        // A palette without colours links to itself, which reads back as no colours.
        node.link = quint16(link >= 0 ? link : palette.rgba.isEmpty() ? i : 0);
        if (link < 0) {
            const int length = 4 * storedColours(palette);
            node.length = quint32(length);
            literal.append(palette.rgba.constData(), length);
        }
        nodeStream << node;
        step();
    }

    QVector<int> roots(sprites.size());
    QVector<quint8> codes(sprites.size());
    for (int i = 0; i < sprites.size(); ++i) {
        const Sprite& sprite = sprites[i];
        roots[i] = linkRoot(sprites, i);
        const Sprite& source = sprites[roots[i]];
        const KV::ImageInfo info = source.pixelInfo();
        const bool colours32 = sprite.palette >= 0 && sprite.palette < palettes.size()
                               && palettes[sprite.palette].colours == 32;
        int link = -1;
        for (int j = 0; j < i && link < 0; ++j)
            if (roots[j] == roots[i])
                link = j;
        SFFv2Sprite node;
        node.group = sprite.group;
        node.index = sprite.index;
        node.width = source.hasPixels() ? info.width : 0;
        node.height = source.hasPixels() ? info.height : 0;
        node.x = sprite.x;
        node.y = sprite.y;
        node.link = quint16(qMax(link, 0));
        node.depth = quint8(colours32 ? 5 : source.hasPixels() ? SFFCodec::bitsPerPixel(info.format) : 0);
        node.palette = quint16(qMax(sprite.palette, 0));
        if (sprite.palette < 0 && source.hasPixels() && info.format == QImage::Format_Indexed8) {
            // No palette: an index past the palette list, which reads back as none.
            if (palettes.size() > 0xffff) {
                *error = QStringLiteral("Sprite %1 has no palette and the palette list is full.").arg(i);
                return QByteArray();
            }
            node.palette = quint16(palettes.size());
        }
        node.flags = sprite.flags;
        QByteArray& block = sprite.flags & 1 ? translated : literal;
        node.offset = quint32(block.size());
        if (link >= 0) {
            codes[i] = codes[link];
        } else if (!source.hasPixels()) {
            codes[i] = 1;
        } else {
            if (info.format != QImage::Format_Indexed8 && version != V201) {
                *error = QStringLiteral("Sprite %1 is not indexed: version 2.00 stores only indexed images.").arg(i);
                return QByteArray();
            }
            if (info.format == QImage::Format_RGB32)
                codes[i] = 11;
            else if (info.format != QImage::Format_Indexed8)
                codes[i] = 12;
            else if (colours32)
                codes[i] = 4;
            else
                codes[i] = version == V200 ? 2 : 10;
            const unsigned codec = SFFCodec::codecOfCompression(codes[i]);
            const bool keep = source.codec == codec && !(codes[i] == 10 && !source.data.contains("PLTE"));
            const QByteArray data = keep ? source.data : SFFCodec::encodeImage(codec, source.pixels());
            if (data.isEmpty()) {
                *error = QStringLiteral("Sprite %1 could not be encoded.").arg(i);
                return QByteArray();
            }
            if (encoded && !keep)
                encoded->append({i, codec, data});
            node.length = quint32(data.size() + 4);
            const quint32 uncompressed = quint32(qMax<int>(node.depth, 8) * node.height * node.width / 8);
            char size[4];
            qToLittleEndian(uncompressed, size);
            block.append(size, 4);
            block.append(data);
        }
        node.compression = codes[i];
        nodeStream << node;
        step();
    }

    const quint32 spriteOffset = quint32(HeaderSize + V2PaletteNodeSize * palettes.size());
    const quint32 literalOffset = quint32(spriteOffset + V2SpriteNodeSize * sprites.size());
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.writeRawData(Signature, sizeof Signature);
    stream << version << quint32(0) << quint32(0) << version << quint32(0) << quint32(0) << spriteOffset
           << quint32(sprites.size()) << quint32(HeaderSize) << quint32(palettes.size()) << literalOffset
           << quint32(literal.size()) << quint32(literalOffset + quint32(literal.size()))
           << quint32(translated.size()) << quint32(0) << quint32(0);
    QByteArray comment(HeaderSize - 76, 0);
    std::memcpy(comment.data(), Banner, sizeof Banner - 1);
    stream.writeRawData(comment.constData(), comment.size());
    out.append(nodes);
    out.append(literal);
    out.append(translated);
    step();
    return out;
}
