#pragma once

#include "kv/kvglobal.h"

#include <QtGlobal>

class QDataStream;
class QIODevice;
class QImage;

namespace KV {

// The 128-byte PCX file header. Reading takes its 128 bytes as little-endian fields; writing
// goes field by field, the caller sets the stream to little-endian.
struct QPCXHeader
{
    qint8 manufacturer = 10;
    qint8 version = 5;
    qint8 encoding = 1;
    qint8 bitsPerPixel = 8;
    qint16 xMin = 0;
    qint16 yMin = 0;
    qint16 xMax = 0;
    qint16 yMax = 0;
    qint16 hDpi = 0;
    qint16 vDpi = 0;
    char colormap[48] = {};
    qint8 reserved = 0;
    qint8 planes = 1;
    qint16 bytesPerLine = 0;
    qint16 paletteInfo = 1;
    char filler[58] = {};
};

KV_EXPORT QDataStream& operator>>(QDataStream& stream, QPCXHeader& header);
KV_EXPORT QDataStream& operator<<(QDataStream& stream, const QPCXHeader& header);

// Reads a PCX image of 5, 8, 24 or 32 bits. ownPalette (may be null) tells whether an 8-bit
// image brought its own 256-colour palette. A rejected header leaves the image untouched;
// data that end early make it null. Extents beyond the size limit of decoded images, and
// plane layouts that do not fit the pixel format, are rejected.
KV_EXPORT bool loadPCX(QImage& image, QIODevice* device, bool* ownPalette);

// Writes an indexed image as one plane with its palette, RGB32 as three planes, ARGB32 as
// four. False for images too large for the header's 16-bit fields.
KV_EXPORT bool savePCX(const QImage& image, QIODevice* device);

// Largest decoded image (bytes of pixel memory) that the image readers accept from a file.
constexpr quint64 MaxDecodedImageBytes = quint64(256) << 20;
// Deflate's best ratio: the rows of a PNG file are never more than this times its size.
constexpr quint64 MaxInflateRatio = 1032;

} // namespace KV
