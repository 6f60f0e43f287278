/*
 * Works out the size and pixel format of a picture from its header, without decoding pixels.
 * imageInfoFromFile opens a stream on the device and hands it to the parser of the named format;
 * the parser sets the byte order, reads its fields and passes them to sized, which refuses short
 * reads and oversized sides. imageBytes turns such a result into the memory the decoded picture
 * takes.
 */
#include "imageinfo.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

namespace KV {

namespace {

// Other depths, such as 1, 4 or 16, give Format_Invalid, and the probe still reports the size with
// it.
QImage::Format formatOfBits(unsigned bits)
{
    switch (bits) {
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

// The probe result, or the failure value when a side does not fit 16 bits or the header was
// cut short.
ImageInfo sized(const QDataStream& stream, qint64 width, qint64 height, QImage::Format format)
{
    if (stream.status() != QDataStream::Ok || width < 0 || width > 0xFFFF || height < 0 ||
        height > 0xFFFF)
        return {};
    return ImageInfo{quint16(width), quint16(height), format};
}

ImageInfo bmpInfo(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    s.skipRawData(14);
    BITMAPINFOHEADER h;
    s >> h;
    return sized(s, qAbs(qint64(h.biWidth)), qAbs(qint64(h.biHeight)), formatOfBits(h.biBitCount));
}

ImageInfo pngInfo(QDataStream& s)
{
    static const char signature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1A), '\n'};
    s.setByteOrder(QDataStream::BigEndian);
    char head[16];
    // The 8 signature bytes are followed by a 4-byte chunk length, so the name of the first chunk
    // is at offset 12.
    if (s.readRawData(head, 16) != 16 || std::memcmp(head, signature, 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return {};
    quint32 width = 0, height = 0;
    quint8 bitDepth = 0, colourType = 0;
    s >> width >> height >> bitDepth >> colourType;
    const QImage::Format format = colourType == 2   ? QImage::Format_RGB32
                                  : colourType == 6 ? QImage::Format_ARGB32
                                                    : QImage::Format_Indexed8;
    return sized(s, width, height, format);
}

ImageInfo pcxInfo(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    quint8 manufacturer, version, encoding, bitsPerPixel;
    quint16 xMin, yMin, xMax, yMax;
    s >> manufacturer >> version >> encoding >> bitsPerPixel >> xMin >> yMin >> xMax >> yMax;
    s.skipRawData(4 + 48 + 1);
    quint8 planes = 0;
    s >> planes;
    // Both limits are inclusive: xMin 0 and xMax 319 give 320. Signed 64-bit arithmetic keeps
    // reversed limits visible: xMin 10 with xMax 5 gives -4, which sized refuses.
    const qint64 width = qint64(xMax) + 1 - xMin;
    const qint64 height = qint64(yMax) + 1 - yMin;
    return sized(s, width, height, formatOfBits(quint8(planes * bitsPerPixel)));
}

ImageInfo gifInfo(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    char head[6];
    if (s.readRawData(head, 6) != 6 || std::memcmp(head, "GIF8", 4) != 0)
        return {};
    quint16 width = 0, height = 0;
    quint8 flags = 0, background = 0, aspect = 0;
    s >> width >> height >> flags >> background >> aspect;
    // The low three bits n mean a table of 2^(n+1) colours, so 7 is 256 and 4 is 32.
    const unsigned tableBits = flags & 7;
    return sized(s, width, height,
                 tableBits == 4 || tableBits == 7 ? QImage::Format_Indexed8 : QImage::Format_Invalid);
}

} // namespace

QDataStream& operator>>(QDataStream& s, BITMAPINFOHEADER& h)
{
    // The fields follow one another as in the file, so their order must not change; the caller
    // sets the byte order.
    return s >> h.biSize >> h.biWidth >> h.biHeight >> h.biPlanes >> h.biBitCount >> h.biCompression >>
           h.biSizeImage >> h.biXPelsPerMeter >> h.biYPelsPerMeter >> h.biClrUsed >> h.biClrImportant;
}

qint64 imageBytes(const ImageInfo& info)
{
    const qint64 bits = QImage::toPixelFormat(info.format).bitsPerPixel();
    // Lines are rounded up to whole 32-bit words: 5 pixels of 8 bits take (40 + 31) / 32 * 4 = 8
    // bytes.
    const qint64 stride = (qint64(info.width) * bits + 31) / 32 * 4;
    return stride * info.height;
}

ImageInfo imageInfoFromFile(QIODevice* device, const char* format)
{
    if (!device || !device->isReadable() || !format)
        return {};
    // The parsers read from the device itself and do not put the position back, so a caller that
    // decodes afterwards must rewind.
    QDataStream stream(device);
    if (std::strcmp(format, "BMP") == 0)
        return bmpInfo(stream);
    if (std::strcmp(format, "PNG") == 0)
        return pngInfo(stream);
    if (std::strcmp(format, "PCX") == 0)
        return pcxInfo(stream);
    if (std::strcmp(format, "GIF") == 0)
        return gifInfo(stream);
    return {};
}

} // namespace KV
