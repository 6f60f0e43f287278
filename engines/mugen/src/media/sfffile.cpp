#include "sfffile.h"

#include "media/sffcodec.h"

#include "kv/archive/archive.h"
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

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>

namespace {

const char Signature[12] = {'E', 'l', 'e', 'c', 'b', 'y', 't', 'e', 'S', 'p', 'r', 0};
const char Banner[] = "Saved by Korvane";
constexpr int HeaderSize = 512;
constexpr int V1SubHeaderSize = 32;
constexpr int V2PaletteNodeSize = 16;
constexpr int V2SpriteNodeSize = 28;
constexpr int PaletteBytes = 1024;
constexpr int PCXColourBytes = 768;
constexpr int PCXHeaderBytes = 128;
constexpr char PCXPaletteMarker = 12;
// What reading added to the PCX bytes of a version 1.01 sprite, kept after its subheader.
constexpr char AddedColours = 1;
constexpr char AddedMarker = 2;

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
    QByteArray record;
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
        // bytes. The bytes stay as they are; the writer encodes the image again only when it
        // must give it other colours.
        item.image.setColorTable(colourTableOf(item.data.constData() + markerAt + 1));
        return;
    }
    // Kept with a palette of its own so that the stored PCX always carries its colours; the
    // record remembers what the file did not have, which the writer leaves out again.
    char added = AddedColours;
    if (!item.data.endsWith(PCXPaletteMarker)) {
        item.data.append(PCXPaletteMarker);
        added |= AddedMarker;
    }
    item.record.append(added);
    QByteArray colours(PCXColourBytes, 0);
    const QVector<QRgb> table = item.image.colorTable();
    for (int i = 0; i < qMin(256, table.size()); ++i) {
        colours[3 * i] = char(qRed(table[i]));
        colours[3 * i + 1] = char(qGreen(table[i]));
        colours[3 * i + 2] = char(qBlue(table[i]));
    }
    item.data.append(colours);
    char length[4];
    qToLittleEndian(quint32(item.data.size()), length);
    item.record.append(length, 4);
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
    QByteArray record;
    QByteArray data;
    unsigned codec = 0;
    QImage image;
    KV::ImageInfo info;
    unsigned crc = 0;
    // Why the node has no pixels, found while reading it.
    QString problem;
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


bool isCharacterSprite(const SFFv1SubHeader& header)
{
    return (header.group == 0 || header.group == 9000) && header.index == 0;
}

// What a filtered version 1.01 read keeps (its first sprite and the listed ones) and decodes:
// the sprites whose pixels the kept ones show, those whose own colours their palettes are,
// and those the character palette may come from.
void chooseV1(const QVector<SpriteItem1>& items, const QSet<QPair<quint16, quint16>>& only, bool character,
              QVector<bool>& kept, QVector<bool>& decoded)
{
    const int count = items.size();
    kept.fill(false, count);
    decoded.fill(false, count);
    // The sprite whose own colours each sprite's palette holds, as the unfiltered reader
    // assigns them; -1 for none or the character palette.
    QVector<int> origin(count, -1);
    for (int i = 0; i < count; ++i) {
        const SFFv1SubHeader& header = items[i].header;
        const bool previous = header.samePalette == 1 && i > 0;
        if (header.length == 0)
            origin[i] = previous ? origin[i - 1] : int(header.link) < i ? origin[header.link] : -1;
        else if (!(character && isCharacterSprite(header)))
            origin[i] = previous ? origin[i - 1] : i;
    }
    bool characterSource = false;
    for (int i = 0; i < count; ++i) {
        const SFFv1SubHeader& header = items[i].header;
        if (character && !characterSource && header.length != 0 && isCharacterSprite(header))
            decoded[i] = characterSource = true;
        kept[i] = i == 0 || only.contains({header.group, header.index});
        if (!kept[i])
            continue;
        int root = i;
        while (items[root].header.length == 0 && int(items[root].header.link) < root)
            root = items[root].header.link;
        decoded[root] = true;
        if (origin[i] >= 0)
            decoded[origin[i]] = true;
    }
}

// What a filtered version 2 read keeps (the listed sprites) and decodes: the sprites whose
// pixels they show.
void chooseV2(const QVector<SpriteItem2>& items, const QSet<QPair<quint16, quint16>>& only, QVector<bool>& kept,
              QVector<bool>& decoded)
{
    const int count = items.size();
    kept.fill(false, count);
    decoded.fill(false, count);
    for (int i = 0; i < count; ++i) {
        kept[i] = only.contains({items[i].node.group, items[i].node.index});
        if (!kept[i])
            continue;
        int root = i;
        while (items[root].node.length == 0 && int(items[root].node.link) < root)
            root = items[root].node.link;
        decoded[root] = true;
    }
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
    header.clear();
    messages.clear();
    this->character = character;
    for (int i = 0; i < palettes.size(); ++i)
        palettes[i].existing = i;
    QString failure;
    bool ok = false;
    if (file.size() < int(sizeof Signature) || std::memcmp(file.constData(), Signature, sizeof Signature) != 0) {
        // Another kind of file: refused without a word.
        version = 0;
    } else if (file.size() < 16) {
        version = 0;
        failure = QStringLiteral("The header is truncated.");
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
        header = file.left(HeaderSize);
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
        header.clear();
        sprites.clear();
        palettes.clear();
        if (error)
            *error = failure;
    }
    return ok;
}

template <typename Item>
void SFFFile::decodeAll(QVector<Item>& items, void (*decode)(Item&), const QByteArray& file,
                        const QVector<bool>& chosen) const
{
    if (!readPixels) {
        for (Item& item : items)
            item.data.clear();
        return;
    }
    QVector<Item*> decoded;
    decoded.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        if (chosen.isEmpty() || chosen[i])
            decoded.append(&items[i]);
    if (progress)
        progress->setMaximum(unsigned(decoded.size()));
    KV::JobStats* stats = progress;
    const bool keep = keepImages;
    const char* const begin = file.constData();
    const char* const end = begin + file.size();
    // One task per sprite on the global pool, which also takes the pixels' identity while
    // they are fresh in that core's cache. Stored bytes still viewing the file become a copy
    // of their own there, so the file is never copied whole on the calling thread.
    QtConcurrent::blockingMap(decoded, [decode, stats, keep, begin, end](Item* each) {
        Item& item = *each;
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
        progress->setValue(unsigned(decoded.size()));
}

void SFFFile::keepOnly(const QVector<bool>& kept)
{
    QVector<Sprite> chosen;
    for (int i = 0; i < sprites.size(); ++i) {
        if (!kept[i])
            continue;
        Sprite sprite = sprites[i];
        if (sprite.link >= 0) {
            const Sprite& source = imageSprite(i);
            sprite.image = source.image;
            sprite.info = source.info;
            sprite.crc = source.crc;
            sprite.codec = source.codec;
            sprite.data = source.data;
            sprite.link = -1;
            // The record says "linked": the writer works out its own.
            sprite.record.clear();
        }
        chosen.append(sprite);
    }
    sprites = chosen;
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
        item.record = file.mid(int(pos), V1SubHeaderSize);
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
    QVector<bool> kept, decoded;
    if (!only.isEmpty())
        chooseV1(items, only, character, kept, decoded);
    decodeAll(items, processSprite1, file, decoded);

    auto appendPalette = [this](quint16 group, quint16 index, const QByteArray& rgba, quint16 colours) {
        Palette palette;
        palette.group = group;
        palette.index = index;
        palette.colours = colours;
        palette.rgba = rgba;
        palette.loaded = rgba;
        palettes.append(palette);
        return palettes.size() - 1;
    };
    // Own colours are matched against the palettes outside group 1; a group's next palette
    // number counts every palette of the group, the character palette 1,1 among them.
    QHash<QByteArray, int> ownColours;
    QHash<quint16, int> highestIndex;
    int characterPalette = -1;
    for (int p = 0; p < palettes.size(); ++p) {
        const Palette& palette = palettes[p];
        if (palette.group == 1 && palette.index == 1 && characterPalette < 0)
            characterPalette = p;
        if (palette.group != 1 && !palette.rgba.isEmpty() && !ownColours.contains(palette.rgba))
            ownColours.insert(palette.rgba, p);
        highestIndex[palette.group] = qMax(highestIndex.value(palette.group, -1), int(palette.index));
    }
    auto appendCharacterPalette = [&](const QByteArray& rgba) {
        characterPalette = appendPalette(1, 1, rgba, 256);
        highestIndex[1] = qMax(highestIndex.value(1, -1), 1);
    };
    if (character && characterPalette < 0 && !items.isEmpty() && !items[0].colours.isEmpty())
        appendCharacterPalette(paletteFromTable(items[0].colours));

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
        sprite.record = item.record;
        const bool samePalette = item.header.samePalette == 1;
        const bool reported = kept.isEmpty() || kept[i];
        if (item.header.length == 0) {
            if (item.header.link >= i) {
                if (reported)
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
            } else if (reported && readPixels) {
                messages << QStringLiteral("Sprite %1 has no pixels: its PCX data do not decode.").arg(i);
            }
            const QVector<QRgb>& table = item.colours;
            if (character && isCharacterSprite(item.header)) {
                if (characterPalette < 0)
                    appendCharacterPalette(table.isEmpty() ? askCharacterColours() : paletteFromTable(table));
                sprite.palette = characterPalette;
            } else if (samePalette && i > 0) {
                sprite.palette = previous;
            } else if (!decoded.isEmpty() && !decoded[i]) {
                // A filtered read does not look at colours that no kept sprite shows.
                sprite.palette = -1;
            } else {
                const QByteArray colours = paletteFromTable(table);
                const auto found = ownColours.constFind(colours);
                if (found != ownColours.constEnd()) {
                    sprite.palette = found.value();
                } else {
                    const quint16 number = quint16(highestIndex.value(sprite.group, -1) + 1);
                    sprite.palette = appendPalette(sprite.group, number, colours, usedColours(colours));
                    highestIndex[sprite.group] = number;
                    if (sprite.group != 1)
                        ownColours.insert(colours, sprite.palette);
                }
            }
        }
        previous = sprite.palette;
        sprites.append(sprite);
    }
    if (!kept.isEmpty())
        keepOnly(kept);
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
    QVector<Palette> own;
    QStringList paletteProblems;
    own.reserve(int(paletteCount));
    for (quint32 i = 0; i < paletteCount; ++i) {
        SFFv2Palette node;
        const qint64 at = buffer.pos();
        stream >> node;
        Palette palette;
        palette.record = file.mid(int(at), V2PaletteNodeSize);
        palette.group = node.group;
        palette.index = node.index;
        palette.colours = qMin<quint16>(node.colours, 256);
        QString problem;
        if (node.length != 0) {
            if (!fits(node.offset, node.length, literalLength)) {
                *error = QStringLiteral("Palette %1: colours lie outside the data block.").arg(i);
                return false;
            }
            palette.rgba = blackPalette();
            palette.loaded = file.mid(int(literalOffset + node.offset), int(qMin<quint32>(node.length, PaletteBytes)));
            std::memcpy(palette.rgba.data(), palette.loaded.constData(), size_t(palette.loaded.size()));
            if (version == V200)
                for (int c = 0; c < 256; ++c)
                    palette.rgba[4 * c + 3] = char(c == 0 ? 0 : 255);
        } else if (node.link < i) {
            palette.link = node.link;
            palette.rgba = own[node.link].rgba;
        } else {
            problem = QStringLiteral("Palette %1 incorrectly linked to index %2").arg(i).arg(node.link);
            palette.colours = 0;
        }
        own.append(palette);
        paletteProblems.append(problem);
    }

    buffer.seek(spriteOffset);
    QVector<SpriteItem2> items;
    items.reserve(int(spriteCount));
    for (quint32 i = 0; i < spriteCount; ++i) {
        SpriteItem2 item;
        item.record = file.mid(int(buffer.pos()), V2SpriteNodeSize);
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
            if (length >= 4)
                item.record.append(file.constData() + start, 4);
            const QString disagreement = sizeDisagreement(node, data, length);
            if (!disagreement.isEmpty()) {
                // It fails alone: no pixels of a size its data cannot be.
                item.problem = QStringLiteral("Sprite %1 has no pixels: %2.").arg(i).arg(disagreement);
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
    QVector<bool> kept, decoded;
    if (!only.isEmpty())
        chooseV2(items, only, kept, decoded);

    // The palettes the read keeps: all, or those of the kept sprites.
    QVector<int> ownPosition(own.size(), -1);
    for (int i = 0; i < items.size(); ++i)
        if ((kept.isEmpty() || kept[i]) && items[i].node.depth <= 8 && items[i].node.palette < own.size())
            ownPosition[items[i].node.palette] = 0;
    QVector<Palette> chosen;
    for (int p = 0; p < own.size(); ++p) {
        if (!kept.isEmpty() && ownPosition[p] < 0)
            continue;
        ownPosition[p] = chosen.size();
        if (!paletteProblems[p].isEmpty())
            messages << paletteProblems[p];
        chosen.append(own[p]);
        // A link to a palette left out keeps the colours alone.
        Palette& palette = chosen.last();
        palette.link = palette.link >= 0 ? ownPosition[palette.link] : -1;
    }
    // The file's palettes replace the archive's of the same group and number and follow the
    // others; links and the sprites' palette indices count from there.
    QSet<QPair<quint16, quint16>> held;
    for (const Palette& palette : qAsConst(chosen))
        held.insert({palette.group, palette.index});
    palettes.erase(std::remove_if(palettes.begin(), palettes.end(),
                                  [&held](const Palette& p) { return held.contains({p.group, p.index}); }),
                   palettes.end());
    const int firstOwn = palettes.size();
    for (Palette& palette : chosen) {
        if (palette.link >= 0)
            palette.link += firstOwn;
        palettes.append(palette);
    }
    for (int i = 0; i < items.size(); ++i)
        if (!items[i].problem.isEmpty() && (kept.isEmpty() || kept[i]))
            messages << items[i].problem;
    decodeAll(items, processSprite2, file, decoded);

    sprites.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const SpriteItem2& item = items[i];
        const SFFv2Sprite& node = item.node;
        const bool reported = kept.isEmpty() || kept[i];
        Sprite sprite;
        sprite.group = node.group;
        sprite.index = node.index;
        sprite.x = node.x;
        sprite.y = node.y;
        sprite.flags = node.flags;
        sprite.record = item.record;
        if (node.depth <= 8) {
            if (node.palette < own.size())
                sprite.palette = ownPosition[node.palette] < 0 ? -1 : firstOwn + ownPosition[node.palette];
            else if (reported)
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
            else if (reported)
                messages << QStringLiteral("Sprite %1 incorrectly linked to index %2").arg(i).arg(node.link);
        }
        sprites.append(sprite);
    }
    if (!kept.isEmpty())
        keepOnly(kept);
    return true;
}

bool SFFFile::write(QIODevice* device, QString* error, QVector<Encoded>* encoded) const
{
    const QByteArray bytes = write(error, encoded);
    if (bytes.isEmpty())
        return false;
    if (device->write(bytes) != bytes.size() || !KV::flushWritten(device)) {
        if (error)
            *error = device->errorString();
        return false;
    }
    return true;
}

QByteArray SFFFile::write(QString* error, QVector<Encoded>* encoded) const
{
    // Records of a file of another version say nothing about this one.
    if (!header.isEmpty() && (header.size() != HeaderSize || qFromLittleEndian<quint32>(header.constData() + 12) != version)) {
        SFFFile fresh = *this;
        fresh.header.clear();
        for (Sprite& sprite : fresh.sprites)
            sprite.record.clear();
        for (Palette& palette : fresh.palettes)
            if (palette.record.size() != PaletteBytes)
                palette.record.clear();
        return fresh.write(error, encoded);
    }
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

QByteArray SFFFile::startHeader(quint32 count) const
{
    QByteArray out(HeaderSize, 0);
    const bool kept = header.size() == HeaderSize && qFromLittleEndian<quint32>(header.constData() + 12) == version;
    if (kept)
        out = header;
    else
        std::memcpy(out.data() + (version == V101 ? 36 : 76), Banner, sizeof Banner - 1);
    std::memcpy(out.data(), Signature, sizeof Signature);
    qToLittleEndian(version, out.data() + 12);
    if (version != V101) {
        if (!kept)
            qToLittleEndian(version, out.data() + 24);
        return out;
    }
    qToLittleEndian(count, out.data() + 20);
    qToLittleEndian(quint32(HeaderSize), out.data() + 24);
    if (kept)
        return out;
    QSet<quint16> groups;
    bool samePaletteForAll = true;
    for (const Sprite& sprite : sprites) {
        groups.insert(sprite.group);
        if (sprite.palette != sprites.first().palette && !(sprite.group == 9000 && sprite.index == 1))
            samePaletteForAll = false;
    }
    qToLittleEndian(quint32(groups.size()), out.data() + 16);
    qToLittleEndian(quint32(V1SubHeaderSize), out.data() + 28);
    out[32] = char(samePaletteForAll ? 1 : 0);
    return out;
}

namespace {

// A record of `size` bytes, or of `size` and the few bytes the reader keeps after it.
template <typename Record>
bool readRecord(const QByteArray& bytes, int size, Record& record)
{
    if (bytes.size() < size || bytes.size() > size + 8)
        return false;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in >> record;
    return true;
}

// The subheader as the file held it where it says what `computed` says (numbers, axis,
// palette flag, own data or the same link, the comment up to its end): its length field
// (some tools count the left-out colours in it), the link field of a sprite with data and
// the bytes after the comment's end are the file's, the next offset the writer's.
SFFv1SubHeader keptSubHeader(const QByteArray& record, const SFFv1SubHeader& computed)
{
    SFFv1SubHeader kept;
    if (!readRecord(record, V1SubHeaderSize, kept))
        return computed;
    const bool own = computed.length != 0;
    const size_t comment = qstrnlen(computed.comment, sizeof computed.comment);
    if (kept.x != computed.x || kept.y != computed.y || kept.group != computed.group || kept.index != computed.index
        || kept.samePalette != computed.samePalette || (kept.length != 0) != own || (!own && kept.link != computed.link)
        || qstrnlen(kept.comment, sizeof kept.comment) != comment
        || std::memcmp(kept.comment, computed.comment, comment) != 0)
        return computed;
    kept.next = computed.next;
    return kept;
}

// Whether the record says the file stored the sprite's image itself, and the link it had.
struct StoredLink
{
    bool known = false;
    bool own = false;
    int link = -1;
};

// The earlier sprite an image is written as a link to: the one its record named while it
// still qualifies, else the first that does; -1 for an image of its own.
template <typename Linkable>
int chosenLink(bool hasPixels, const StoredLink& stored, int i, const Linkable& linkable)
{
    if (!hasPixels || (stored.known && stored.own))
        return -1;
    if (linkable(stored.link))
        return stored.link;
    for (int j = 0; j < i; ++j)
        if (linkable(j))
            return j;
    return -1;
}

template <typename Node>
StoredLink storedLink(const QByteArray& record, int size)
{
    Node node;
    if (!readRecord(record, size, node))
        return {};
    return {true, node.length != 0, node.length != 0 ? -1 : int(node.link)};
}

} // namespace

// The character palette takes the place of the colours of sprites 0,0 and 9000,0, which
// keep their own while it is as it was read (from the file or a palette file).
bool SFFFile::keepsOwnColours(const Sprite& sprite, const Palette& palette)
{
    return (sprite.group == 0 || sprite.group == 9000) && sprite.index == 0 && palette.group == 1
           && palette.index == 1 && palette.rgba == palette.loaded;
}

// The PCX bytes of an image the writer stores: its stored ones, or the image encoded. Without
// colours for a same-palette image; else with those of its palette where they are not the
// colours it had when read (see keepsOwnColours). Bytes reading added go again.
bool SFFFile::pcxData(const Sprite& source, int palette, bool withoutColours, QByteArray& data, const int* root,
                      QVector<Encoded>* encoded) const
{
    if (source.pixelInfo().format != QImage::Format_Indexed8)
        return false;
    // What reading added, while the stored bytes are still those it made.
    const bool asRead = source.codec == PCX && source.record.size() == V1SubHeaderSize + 5
                        && qFromLittleEndian<quint32>(source.record.constData() + V1SubHeaderSize + 1)
                               == quint32(source.data.size());
    const char added = asRead ? source.record.at(V1SubHeaderSize) : char(0);
    if (source.codec == PCX) {
        data = source.data;
    } else {
        QImage pcx = source.pixels();
        pcx.setColorTable(palette >= 0 ? sffColourTable(palettes[palette].rgba) : QVector<QRgb>(256, 0));
        data = SFFCodec::encodeImage(PCX, pcx);
        if (encoded && !data.isEmpty())
            encoded->append({*root, PCX, data});
    }
    // A same-palette PCX drops its colours and keeps the 128-byte header.
    if (data.size() < (withoutColours ? 128 + PCXColourBytes : PCXColourBytes))
        return false;
    const int addedBytes = (added & AddedColours ? PCXColourBytes : 0) + (added & AddedMarker ? 1 : 0);
    if (withoutColours) {
        // Colours the file itself held stay.
        data.chop(source.codec == PCX ? addedBytes : PCXColourBytes);
        return true;
    }
    const bool given = palette >= 0 && !keepsOwnColours(source, palettes[palette]);
    if (given && !data.endsWith(colourBytes(palettes[palette])))
        return giveColours(data, source, palettes[palette]);
    if (!given)
        data.chop(addedBytes);
    return true;
}

QByteArray SFFFile::colourBytes(const Palette& palette)
{
    QByteArray colours(PCXColourBytes, 0);
    for (int c = 0; c < 256 && 4 * c + 2 < palette.rgba.size(); ++c) {
        colours[3 * c] = palette.rgba[4 * c];
        colours[3 * c + 1] = palette.rgba[4 * c + 1];
        colours[3 * c + 2] = palette.rgba[4 * c + 2];
    }
    return colours;
}

// Gives the PCX bytes of an unlinked sprite the colours of its palette: written over the
// colours it carries, or encoded again when its pixel packets run into them.
bool SFFFile::giveColours(QByteArray& data, const Sprite& source, const Palette& palette) const
{
    const QByteArray colours = colourBytes(palette);
    const QImage before = source.pixels();
    data.replace(data.size() - PCXColourBytes, PCXColourBytes, colours);
    const QImage after = SFFCodec::decodeImage(PCX, source.pixelInfo(), data);
    if (!after.isNull() && SFFCodec::imageBytes(after) == SFFCodec::imageBytes(before))
        return true;
    QImage pcx = before;
    pcx.setColorTable(sffColourTable(palette.rgba));
    data = SFFCodec::encodeImage(PCX, pcx);
    return data.size() >= PCXColourBytes;
}

QByteArray SFFFile::writeV1(QString* error, QVector<Encoded>* encoded) const
{
    QByteArray out = startHeader(quint32(sprites.size()));
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    buffer.seek(out.size());
    QDataStream stream(&buffer);
    stream.setByteOrder(QDataStream::LittleEndian);

    QVector<int> paletteOf(sprites.size());
    QVector<int> roots(sprites.size());
    int previous = -1;
    for (int i = 0; i < sprites.size(); ++i) {
        const Sprite& sprite = sprites[i];
        roots[i] = linkRoot(sprites, i);
        const Sprite& source = sprites[roots[i]];
        paletteOf[i] = source.hasPixels() ? sprite.palette : -1;
        const int palette = paletteOf[i];
        const StoredLink stored = storedLink<SFFv1SubHeader>(sprite.record, V1SubHeaderSize);
        const int recordedFlag = stored.known ? sprite.record.at(18) : -1;
        // A sprite the file gave its own colours keeps them, even where they equal the
        // previous sprite's.
        const bool samePalette = palette == previous && recordedFlag != 0;
        const auto linkable = [&](int j) {
            return j >= 0 && j < i && roots[j] == roots[i] && (paletteOf[j] == palette || samePalette);
        };
        const int link = chosenLink(source.hasPixels(), stored, i, linkable);
        previous = palette;
        // Reading takes no palette from the flag of the first image, nor of the images the
        // character palette goes to: theirs is written as the file had it.
        const bool flagIgnored = link < 0 && recordedFlag >= 0
                                 && (i == 0 || (character && (sprite.group == 0 || sprite.group == 9000) && sprite.index == 0));
        const bool flag = flagIgnored ? recordedFlag == 1 : samePalette;

        if (!source.hasPixels()) {
            // A length of 0 would make it a copy of another sprite.
            *error = QStringLiteral("Sprite %1 has no pixels: version 1.01 cannot store an empty sprite.").arg(i);
            return QByteArray();
        }
        QByteArray data;
        if (link < 0 && !pcxData(source, palette, flag && !flagIgnored, data, encoded ? &roots[i] : nullptr, encoded)) {
            *error = QStringLiteral("Sprite %1 could not be stored as PCX.").arg(i);
            return QByteArray();
        }
        SFFv1SubHeader header;
        header.next = quint32(buffer.pos() + V1SubHeaderSize + data.size());
        header.length = quint32(data.size());
        header.x = sprite.x;
        header.y = sprite.y;
        header.group = sprite.group;
        header.index = sprite.index;
        header.link = quint16(qMax(link, 0));
        header.samePalette = flag ? 1 : 0;
        const QByteArray text = sprite.comment.toLatin1().left(13);
        std::memcpy(header.comment, text.constData(), size_t(text.size()));
        stream << keptSubHeader(sprite.record, header);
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

QByteArray SFFFile::storedColourBytes(const Palette& palette, int length) const
{
    const QByteArray colours = palette.rgba.left(length);
    if (palette.loaded.size() != length)
        return colours;
    // Version 2.00 reads no alpha: the fourth bytes the file held go back as they were.
    QByteArray read = palette.loaded;
    if (version == V200)
        for (int c = 0; 4 * c + 3 < read.size(); ++c)
            read[4 * c + 3] = char(c == 0 ? 0 : 255);
    return read == colours ? palette.loaded : colours;
}

QByteArray SFFFile::defaultColours() const
{
    // Version 2.00 gives colour 0 alpha 0 and every other colour alpha 255.
    QByteArray rgba = blackPalette();
    if (version == V200)
        rgba[3] = 0;
    return rgba;
}

namespace {

// The palette node as the file held it where it says what `computed` says: the link field of
// a palette with colours of its own is the file's.
SFFv2Palette keptPaletteNode(const QByteArray& record, const SFFv2Palette& computed)
{
    SFFv2Palette kept;
    if (!readRecord(record, V2PaletteNodeSize, kept) || kept.group != computed.group || kept.index != computed.index
        || kept.colours != computed.colours || (kept.length != 0) != (computed.length != 0) || computed.length == 0)
        return computed;
    SFFv2Palette node = computed;
    node.link = kept.link;
    return node;
}

// The sprite node as the file held it where it says what `computed` says: the link field of
// a sprite with data, the palette index of one without a palette where it reads back as
// none, and the compression code and depth of a link to the same sprite are the file's.
SFFv2Sprite keptSpriteNode(const QByteArray& record, const SFFv2Sprite& computed, bool hasPalette, int palettes)
{
    SFFv2Sprite kept;
    if (!readRecord(record, V2SpriteNodeSize, kept) || kept.group != computed.group || kept.index != computed.index
        || kept.width != computed.width || kept.height != computed.height || kept.x != computed.x
        || kept.y != computed.y || kept.flags != computed.flags || (kept.length != 0) != (computed.length != 0)
        || (computed.length == 0 && kept.link != computed.link))
        return computed;
    const bool noPalette = !hasPalette && (kept.depth > 8 || kept.palette >= palettes);
    if (kept.palette != computed.palette && !noPalette)
        return computed;
    SFFv2Sprite node = computed;
    node.palette = kept.palette;
    if (computed.length != 0) {
        node.link = kept.link;
    } else {
        node.compression = kept.compression;
        node.depth = kept.depth;
    }
    return node;
}

// Whether every pixel of an indexed image is below `colours`.
bool indicesBelow(const QImage& image, int colours)
{
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x] >= colours)
                return false;
    }
    return true;
}

// The rows of an indexed image without padding.
QByteArray indexedRows(const QImage& image)
{
    QByteArray rows;
    rows.reserve(image.width() * image.height());
    for (int y = 0; y < image.height(); ++y)
        rows.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
    return rows;
}

} // namespace

// The compression code, colour depth, size word and bytes of a sprite's own image: the file's,
// where its bytes are still kept in the form its node names; else the writer's choice, a code
// whose codec holds every pixel.
bool SFFFile::spriteData(const Sprite& source, const QByteArray& record, bool colours32, SpriteBytes& out) const
{
    const KV::ImageInfo info = source.pixelInfo();
    SFFv2Sprite kept;
    if (readRecord(record, V2SpriteNodeSize, kept) && kept.length != 0 && kept.width == info.width
        && kept.height == info.height && formatOfDepth(kept.depth) == info.format) {
        const bool raw = kept.compression == 0 && source.codec == Decoded && kept.depth == 8;
        const bool same = kept.compression != 0 && SFFCodec::codecOfCompression(kept.compression) == source.codec
                          && !(source.codec == PNG && kept.compression == 10 && !source.data.contains("PLTE"));
        if (raw || same) {
            out.compression = kept.compression;
            out.depth = kept.depth;
            const QByteArray rows = raw ? indexedRows(source.pixels()) : source.data;
            const bool sized = !raw || kept.length == quint32(rows.size()) + 4;
            out.bytes = sized && record.size() >= V2SpriteNodeSize + 4 ? record.mid(V2SpriteNodeSize, 4) : QByteArray();
            if (sized && out.bytes.isEmpty()) {
                out.bytes.resize(4);
                qToLittleEndian(quint32(info.width * info.height), out.bytes.data());
            }
            out.bytes += rows;
            out.reencoded = false;
            return !rows.isEmpty();
        }
    }
    QImage pixels;
    if (info.format == QImage::Format_RGB32) {
        out.compression = 11;
    } else if (info.format != QImage::Format_Indexed8) {
        out.compression = 12;
    } else {
        // LZ5 holds indices below 32 only: other pixels go as 8 bits.
        pixels = source.pixels();
        colours32 = colours32 && indicesBelow(pixels, 32);
        out.compression = colours32 ? 4 : version == V200 ? 2 : 10;
    }
    out.depth = quint8(colours32 ? 5 : SFFCodec::bitsPerPixel(info.format));
    const unsigned codec = SFFCodec::codecOfCompression(out.compression);
    const bool keep = source.codec == codec && !(out.compression == 10 && !source.data.contains("PLTE"));
    const QByteArray data = keep ? source.data : SFFCodec::encodeImage(codec, pixels.isNull() ? source.pixels() : pixels);
    if (data.isEmpty())
        return false;
    out.bytes.resize(4);
    qToLittleEndian(quint32(qMax<int>(out.depth, 8) * info.height * info.width / 8), out.bytes.data());
    out.bytes += data;
    out.reencoded = !keep;
    return true;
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
        const StoredLink stored = storedLink<SFFv2Palette>(palette.record, V2PaletteNodeSize);
        const auto linkable = [&](int j) { return j >= 0 && j < i && paletteRoots[j] == paletteRoots[i]; };
        int link = -1;
        if (!(stored.known && stored.own)) {
            if (linkable(stored.link))
                link = stored.link;
            for (int j = 0; j < i && link < 0; ++j)
                if (linkable(j))
                    link = j;
        }
        // A palette without colours links to itself, which reads back as no colours.
        node.link = quint16(link >= 0 ? link : palette.rgba.isEmpty() ? i : 0);
        if (link < 0 && !palette.rgba.isEmpty()) {
            const int length = 4 * storedColours(palette);
            node.length = quint32(length);
            literal.append(storedColourBytes(palette, length));
        }
        nodeStream << keptPaletteNode(palette.record, node);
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
        const StoredLink stored = storedLink<SFFv2Sprite>(sprite.record, V2SpriteNodeSize);
        const auto linkable = [&](int j) { return j >= 0 && j < i && roots[j] == roots[i]; };
        const int link = chosenLink(source.hasPixels(), stored, i, linkable);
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
            SpriteBytes data;
            if (!spriteData(source, sprite.record, colours32, data)) {
                *error = QStringLiteral("Sprite %1 could not be encoded.").arg(i);
                return QByteArray();
            }
            codes[i] = data.compression;
            node.depth = data.depth;
            if (encoded && data.reencoded)
                encoded->append({i, SFFCodec::codecOfCompression(data.compression), data.bytes.mid(4)});
            node.length = quint32(data.bytes.size());
            block.append(data.bytes);
        }
        node.compression = codes[i];
        nodeStream << keptSpriteNode(sprite.record, node, sprite.palette >= 0, palettes.size());
        step();
    }

    const quint32 spriteOffset = quint32(HeaderSize + V2PaletteNodeSize * palettes.size());
    const quint32 literalOffset = quint32(spriteOffset + V2SpriteNodeSize * sprites.size());
    QByteArray out = startHeader(quint32(sprites.size()));
    const quint32 fields[] = {spriteOffset,
                              quint32(sprites.size()),
                              quint32(HeaderSize),
                              quint32(palettes.size()),
                              literalOffset,
                              quint32(literal.size()),
                              literalOffset + quint32(literal.size()),
                              quint32(translated.size())};
    for (int f = 0; f < 8; ++f)
        qToLittleEndian(fields[f], out.data() + 36 + 4 * f);
    out.append(nodes);
    out.append(literal);
    out.append(translated);
    step();
    return out;
}
