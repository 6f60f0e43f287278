/*
 * Turns the stored bytes of a sprite image into a QImage and back, chosen by codec number: 1 is
 * packed raw pixels, 2 to 4 are RLE8, RLE5 and LZ5, 5 is PNG and 6 is PCX. decode and encode work
 * on byte arrays and pass through decodeImage and encodeImage. decode hands out whole scan lines,
 * the layout encode takes as input. Codec 1 can be decoded but not encoded, and failure shows as a
 * null image, an empty array or false.
 */
#include "sffcodec.h"

#include "kv/image/imageinfo.h"
#include "kv/image/pcx.h"
#include "kv/image/pixelcodecs.h"

#include <QBuffer>
#include <QtEndian>

#include <cstring>

int SFFCodec::bitsPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Indexed8: return 8;
    case QImage::Format_RGB32: return 24;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return 32;
    default: return 0;
    }
}

namespace {

// Decoded bytes, scan-line padding included, are what identity hashes and the cache
// compare; neither QImage::fill nor the decoders' own images set the padding.
void clearPadding(QImage& image)
{
    // QImage aligns scan lines to 4 bytes: an indexed image 5 pixels wide uses 5 of 8 bytes, so 3
    // are cleared per row.
    const size_t used = size_t(image.width()) * size_t(image.depth()) / 8;
    const size_t stride = size_t(image.bytesPerLine());
    if (used == stride)
        return;
    for (int y = 0; y < image.height(); ++y)
        std::memset(image.scanLine(y) + used, 0, stride - used);
}

// Packed rows widened into scan lines; 24-bit pixels become opaque 32-bit ones.
QImage rawImage(const KV::ImageInfo& info, const QByteArray& input)
{
    const int bits = SFFCodec::bitsPerPixel(info.format);
    if (!bits)
        return QImage();
    QImage image(info.width, info.height, info.format);
    if (image.isNull())
        return image;
    image.fill(0);
    clearPadding(image);
    // Input rows have no padding, and RGB32 counts 3 bytes per pixel here: 5 pixels take 15 bytes
    // in the input but 20 in the scan line.
    const qint64 row = qint64(info.width) * bits / 8;
    const auto* from = reinterpret_cast<const uchar*>(input.constData());
    for (int y = 0; y < info.height && row * (y + 1) <= input.size(); ++y) {
        const uchar* src = from + row * y;
        uchar* dst = image.scanLine(y);
        if (bits != 24) {
            std::memcpy(dst, src, size_t(row));
            continue;
        }
        auto* pixels = reinterpret_cast<QRgb*>(dst);
        // The input stores blue, green, red; qRgb adds the opaque alpha.
        for (int x = 0; x < info.width; ++x)
            pixels[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    }
    return image;
}

} // namespace

QByteArray SFFCodec::imageBytes(const QImage& image)
{
    return QByteArray(reinterpret_cast<const char*>(image.constBits()),
                      int(image.bytesPerLine() * image.height()));
}

unsigned SFFCodec::codecOfCompression(unsigned compression)
{
    // Indexed from compression 2: 2, 3 and 4 map to themselves and 10 to 12 to PNG. The result 0
    // for everything else is a codec that decodeImage refuses.
    static const unsigned table[11] = {2, 3, 4, 0, 0, 0, 0, 0, 5, 5, 5};
    return compression >= 2 && compression <= 12 ? table[compression - 2] : 0;
}

// Tells from the sizes alone whether the input could fill the image, so that a few bytes cannot
// cause a huge allocation. Raw input needs the full count, 15000 bytes for 100 x 50 in RGB32; run
// codecs may expand by MaxRunExpansion at most. PNG and PCX pass here and have their dimensions
// compared after decoding.
bool SFFCodec::canHold(unsigned codec, const KV::ImageInfo& info, qint64 inputBytes)
{
    // Widened to 64 bits before multiplying, so large dimensions do not wrap to a small byte
    // count.
    const quint64 bytes = quint64(info.width) * info.height * quint64(bitsPerPixel(info.format)) / 8;
    switch (codec) {
    case 1: return quint64(inputBytes) >= bytes;
    case 2:
    case 3:
    case 4: return quint64(inputBytes) * MaxRunExpansion >= bytes;
    default: return true;
    }
}

QImage SFFCodec::decodeImage(unsigned codec, const KV::ImageInfo& info, const QByteArray& input)
{
    if (codec < 1 || codec > 6 || !canHold(codec, info, input.size()))
        return QImage();
    if (codec == 1)
        return rawImage(info, input);
    // PCX fills every byte of the image or fails and PNG brings its own; the other run
    // decoders zero what their data do not reach.
    QImage image;
    if (codec != 5) {
        image = QImage(info.width, info.height, info.format);
        if (image.isNull())
            return image;
    }
    QBuffer buffer;
    buffer.setData(input);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    bool ok = false;
    switch (codec) {
    case 2: ok = KV::decodeRLE8(image, &buffer, KV::Undecoded::Zero); break;
    case 3: ok = KV::decodeRLE5(image, &buffer, KV::Undecoded::Zero); break;
    case 4: ok = KV::decodeLZ5(image, &buffer, KV::Undecoded::Zero); break;
    case 5: ok = KV::loadPNG(image, &buffer); break;
    default: ok = KV::loadPCX(image, &buffer, nullptr); break;
    }
    // A file of another size or kind than recorded would not fit the decoded layout.
    if (!ok || image.width() != info.width || image.height() != info.height)
        return QImage();
    // Conversion allocates a new image with padding of its own, so the padding is cleared only
    // afterwards.
    if (image.format() != info.format)
        image = image.convertToFormat(info.format);
    clearPadding(image);
    return image;
}

QByteArray SFFCodec::encodeImage(unsigned codec, const QImage& source)
{
    if (codec < 2 || codec > 6 || source.isNull())
        return QByteArray();
    // Shares the pixels until modified; setting the colour table below detaches this copy and
    // leaves the caller's image as it was.
    QImage image = source;
    QByteArray output;
    QBuffer buffer(&output);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    bool ok = false;
    switch (codec) {
    case 2: ok = KV::saveRLE8(image, &buffer); break;
    case 3: ok = KV::saveRLE5(image, &buffer); break;
    case 4: ok = KV::saveLZ5(image, &buffer, true); break;
    case 5:
        // The colours live in the archive's palettes: the PLTE chunk holds 256 black entries.
        if (image.format() == QImage::Format_Indexed8)
            image.setColorTable(QVector<QRgb>(256, 0));
        ok = KV::savePNG(image, &buffer);
        break;
    default: ok = KV::savePCX(image, &buffer); break;
    }
    buffer.close();
    if (!ok)
        return QByteArray();
    return codec == 5 ? SFFCodec().stripPNGChunks(output) : output;
}

bool SFFCodec::decode(unsigned codec, void* info, const QByteArray& input, QByteArray& output) const
{
    if (codec < 1 || codec > 6 || !info)
        return false;
    // info must point to a KV::ImageInfo, since the cast cannot check it. The decoded bytes are
    // appended to output, whereas encode replaces what output held.
    const QImage image = decodeImage(codec, *static_cast<KV::ImageInfo*>(info), input);
    if (image.isNull())
        return false;
    output.append(imageBytes(image));
    return true;
}

bool SFFCodec::encode(unsigned codec, void* info, const QByteArray& input, QByteArray& output) const
{
    if (codec < 2 || codec > 6 || !info)
        return false;
    const auto& imageInfo = *static_cast<KV::ImageInfo*>(info);
    // Wraps the input without copying, so input must outlive the image. The rows are taken as
    // 4-byte aligned scan lines, as imageBytes produces them, and the size check below comes
    // before any pixel is read.
    const QImage image(reinterpret_cast<const uchar*>(input.constData()), imageInfo.width,
                       imageInfo.height, imageInfo.format);
    if (image.isNull() || qint64(image.bytesPerLine()) * image.height() > input.size())
        return false;
    output = encodeImage(codec, image);
    return !output.isEmpty();
}

// Keeps the signature and the IHDR, PLTE, IDAT and IEND chunks, dropping others such as text or
// gamma. Kept chunks are copied whole, so their checksums stay valid. Input without a PNG
// signature comes back unchanged.
QByteArray SFFCodec::stripPNGChunks(const QByteArray& png) const
{
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (png.size() < 8 || std::memcmp(png.constData(), signature, 8) != 0)
        return png;
    QByteArray result = png.left(8);
    result.reserve(png.size());
    qint64 pos = 8;
    while (pos + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        const QByteArray type = png.mid(int(pos + 4), 4);
        // Length, type and checksum fields add 12 bytes to the data: an IHDR with 13 data bytes
        // spans 25. The 64-bit sum cannot wrap for a huge length, and a chunk reaching past the
        // end stops the copy.
        const qint64 whole = qint64(length) + 12;
        if (pos + whole > png.size())
            break;
        if (type == "IHDR" || type == "IDAT" || type == "PLTE" || type == "IEND")
            result.append(png.constData() + pos, int(whole));
        pos += whole;
        if (type == "IEND")
            break;
    }
    return result;
}
