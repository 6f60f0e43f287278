#include "pcx.h"

#include "kv/core/bytereader.h"
#include "kv/image/runlengthdecoder.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <memory>

namespace KV {

namespace {

constexpr int HeaderSize = 128;
constexpr int PaletteMarker = 12;

QImage::Format formatOfDepth(unsigned depth)
{
    switch (depth) {
    case 5:
    case 8:
        return QImage::Format_Indexed8;
    case 24:
        return QImage::Format_RGB32;
    case 32:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

// One decoded row (a line of each plane, one after the other) into a scan line; the pixels
// that no plane line covers and the scan-line padding are zero.
void storeRow(uchar* line, std::size_t stride, const uchar* row, unsigned planes, unsigned covered,
              unsigned bytesPerLine)
{
    if (planes == 1) {
        std::memcpy(line, row, covered);
        std::memset(line + covered, 0, stride - covered);
        return;
    }
    std::memset(line, 0, stride);
    for (unsigned plane = 0; plane < planes; ++plane) {
        const uchar* from = row + std::size_t(plane) * bytesPerLine;
        for (unsigned x = 0; x < covered; ++x)
            line[x * 4 + plane] = from[x];
    }
}

// Rows of one plane decoded one after the other at the start of the image moved to their
// scan lines, the last first so that none is overwritten before it moves; the bytes past the
// covered pixels become zero.
void spreadRows(uchar* bits, std::size_t stride, int height, unsigned covered, unsigned bytesPerLine)
{
    for (int y = height - 1; y >= 0; --y) {
        uchar* line = bits + stride * std::size_t(y);
        const uchar* row = bits + std::size_t(bytesPerLine) * std::size_t(y);
        if (row != line)
            std::memmove(line, row, covered);
        std::memset(line + covered, 0, stride - covered);
    }
}

// Decodes the run-length packets of every row (a run may go on into the next row). False
// when the data end before the last row.
bool decodePixels(ByteReader& in, QImage& image, unsigned planes, unsigned bytesPerLine)
{
    in.takeRest();
    const std::size_t rowBytes = std::size_t(planes) * bytesPerLine;
    const std::size_t total = rowBytes * std::size_t(image.height());
    const std::size_t stride = std::size_t(image.bytesPerLine());
    uchar* const bits = image.bits();
    // Rows of one plane that fit a scan line are decoded into the image itself.
    const bool inPlace = planes == 1 && bytesPerLine <= stride;
    std::unique_ptr<uchar[]> scratch(inPlace ? nullptr : new uchar[total]);
    uchar* out = inPlace ? bits : scratch.get();
    const RunDecoding decoded = decodeRuns<RunMark::BothTopBits>(in.position(), in.end(), out, total);
    in.setPosition(decoded.next, decoded.pastEnd);
    if (decoded.written < total)
        return false;
    const unsigned covered = std::min(unsigned(image.width()), bytesPerLine);
    if (inPlace) {
        spreadRows(bits, stride, image.height(), covered, bytesPerLine);
        return true;
    }
    for (int y = 0; y < image.height(); ++y)
        storeRow(bits + stride * std::size_t(y), stride, out + rowBytes * std::size_t(y), planes, covered, bytesPerLine);
    return true;
}

void swapRedBlue(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4)
            std::swap(p[0], p[2]);
    }
}

// The palette at the end of an 8-bit file, else the header's 16 colours and black; takes
// the palette bytes.
void readPalette(ByteReader& in, const QPCXHeader& header, QImage& image, bool* ownPalette)
{
    const std::uint8_t* rest = in.position();
    const std::size_t left = std::size_t(in.end() - rest);
    const bool own = left >= 769 && in.end()[-769] == PaletteMarker;
    const std::uint8_t* rgb = own ? in.end() - 768 : reinterpret_cast<const std::uint8_t*>(header.colormap);
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    for (int i = 0; i < (own ? 256 : 16); ++i)
        table[i] = qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    image.setColorTable(table);
    // The marker is looked for 769 bytes before the end, or right here in shorter rests.
    in.setPosition(own ? in.end() : left > 769 ? in.end() - 768 : rest + std::min<std::size_t>(left, 1), false);
    if (ownPalette)
        *ownPalette = own;
}

// The header's fields from its 128 little-endian bytes.
QPCXHeader headerOf(const std::uint8_t* b)
{
    const auto field = [b](int at) { return qint16(quint16(b[at] | (b[at + 1] << 8))); };
    QPCXHeader h;
    h.manufacturer = qint8(b[0]);
    h.version = qint8(b[1]);
    h.encoding = qint8(b[2]);
    h.bitsPerPixel = qint8(b[3]);
    h.xMin = field(4);
    h.yMin = field(6);
    h.xMax = field(8);
    h.yMax = field(10);
    h.hDpi = field(12);
    h.vDpi = field(14);
    std::memcpy(h.colormap, b + 16, sizeof h.colormap);
    h.reserved = qint8(b[64]);
    h.planes = qint8(b[65]);
    h.bytesPerLine = field(66);
    h.paletteInfo = field(68);
    std::memcpy(h.filler, b + 70, sizeof h.filler);
    return h;
}

void encodePlaneLine(QByteArray& out, const uchar* pixels, unsigned width, unsigned stride)
{
    for (unsigned x = 0; x < width;) {
        const uchar b = pixels[x * stride];
        unsigned run = 1;
        while (run < 63 && x + run < width && pixels[(x + run) * stride] == b)
            ++run;
        if (run >= 2 || b >= 0xC0)
            out += char(0xC0 | run);
        out += char(b);
        x += run;
    }
}

unsigned planesOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Indexed8:
        return 1;
    case QImage::Format_RGB32:
        return 3;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return 4;
    default:
        return 0;
    }
}

} // namespace

QDataStream& operator>>(QDataStream& s, QPCXHeader& h)
{
    std::uint8_t raw[HeaderSize] = {};
    s.readRawData(reinterpret_cast<char*>(raw), HeaderSize);
    h = headerOf(raw);
    return s;
}

QDataStream& operator<<(QDataStream& s, const QPCXHeader& h)
{
    s << h.manufacturer << h.version << h.encoding << h.bitsPerPixel << h.xMin << h.yMin << h.xMax
      << h.yMax << h.hDpi << h.vDpi;
    s.writeRawData(h.colormap, sizeof h.colormap);
    s << h.reserved << h.planes << h.bytesPerLine << h.paletteInfo;
    s.writeRawData(h.filler, sizeof h.filler);
    return s;
}

bool loadPCX(QImage& image, QIODevice* device, bool* ownPalette)
{
    if (!ensureReadable(device))
        return false;
    ByteReader in(device);
    in.takeRest();
    if (in.end() - in.position() < HeaderSize) {
        in.setPosition(in.end(), true);
        return false;
    }
    const QPCXHeader header = headerOf(in.position());
    in.setPosition(in.position() + HeaderSize, false);

    const unsigned planes = quint8(header.planes);
    const unsigned depth = quint8(planes * quint8(header.bitsPerPixel));
    const QImage::Format format = formatOfDepth(depth);
    if (format == QImage::Format_Invalid || header.manufacturer != 10 || header.version != 5)
        return false;
    // Planes land in bytes 0 to 3 of 32-bit pixels; any other layout would write outside them.
    if (planes == 0 || planes > 4 || (planes > 1 && format == QImage::Format_Indexed8))
        return false;
    const int dx = int(quint16(header.xMax)) - int(quint16(header.xMin));
    const int dy = int(quint16(header.yMax)) - int(quint16(header.yMin));
    const unsigned bytesPerLine = quint16(header.bytesPerLine);
    if (dx < 0 || dy < 0 || bytesPerLine == 0)
        return false;
    const quint64 width = quint64(dx) + 1;
    const quint64 height = quint64(dy) + 1;
    if (width * height * (format == QImage::Format_Indexed8 ? 1 : 4) > MaxDecodedImageBytes)
        return false;
    // A row wider than the bytes stored for it, or rows that more than the data hold (a
    // packet of two bytes yields at most 63), are a damaged header: no image of its size.
    const quint64 encodedBytes = height * planes * bytesPerLine;
    if (width > quint64(bytesPerLine) * 8 / quint8(header.bitsPerPixel)
        || (!device->isSequential() && quint64(in.end() - in.position()) * 63 < encodedBytes)) {
        image = QImage();
        return false;
    }

    if (image.width() != int(width) || image.height() != int(height) || image.format() != format)
        image = QImage(int(width), int(height), format);
    if (image.isNull())
        return false;
    if (!decodePixels(in, image, planes, bytesPerLine)) {
        image = QImage();
        return false;
    }
    if (!in.ok())
        return false;
    if (depth == 24 || depth == 32) {
        swapRedBlue(image);
        if (ownPalette)
            *ownPalette = false;
        return true;
    }
    if (depth == 8)
        readPalette(in, header, image, ownPalette);
    return true;
}

bool savePCX(const QImage& image, QIODevice* device)
{
    if (!ensureWritable(device))
        return false;
    if (image.width() > 0xFFFF || image.height() > 0x10000)
        return false;
    const unsigned planes = planesOf(image.format());
    QPCXHeader header;
    header.xMax = qint16(image.width() - 1);
    header.yMax = qint16(image.height() - 1);
    header.planes = qint8(planes);
    header.bytesPerLine = qint16(image.width());

    QByteArray out;
    {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QDataStream hs(&buffer);
        hs.setByteOrder(QDataStream::LittleEndian);
        hs << header;
    }
    const unsigned width = unsigned(image.width());
    if (planes == 1) {
        for (int y = 0; y < image.height(); ++y)
            encodePlaneLine(out, image.constScanLine(y), width, 1);
        out += char(PaletteMarker);
        const QVector<QRgb> table = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table[i] : 0;
            out += char(qRed(c));
            out += char(qGreen(c));
            out += char(qBlue(c));
        }
    } else if (planes > 1) {
        // Premultiplied pixels are written straight, so that the alpha plane stands alone.
        const QImage swapped = (image.format() == QImage::Format_ARGB32_Premultiplied
                                    ? image.convertToFormat(QImage::Format_ARGB32)
                                    : image)
                                   .rgbSwapped();
        for (int y = 0; y < swapped.height(); ++y)
            for (unsigned p = 0; p < planes; ++p)
                encodePlaneLine(out, swapped.constScanLine(y) + p, width, 4);
    }
    return writeAll(device, out);
}

} // namespace KV
