#pragma once

#include "kv/kvglobal.h"

#include <QImage>
#include <QtGlobal>

class QDataStream;
class QIODevice;

namespace KV {

// The 40-byte BMP information header.
struct BITMAPINFOHEADER
{
    quint32 biSize = 0;
    qint32 biWidth = 0;
    qint32 biHeight = 0;
    quint16 biPlanes = 0;
    quint16 biBitCount = 0;
    quint32 biCompression = 0;
    quint32 biSizeImage = 0;
    quint32 biXPelsPerMeter = 0;
    quint32 biYPelsPerMeter = 0;
    quint32 biClrUsed = 0;
    quint32 biClrImportant = 0;
};

KV_EXPORT QDataStream& operator>>(QDataStream& stream, BITMAPINFOHEADER& header);

// Size and pixel kind of an image file, from its header alone.
struct ImageInfo
{
    quint16 width = 0;
    quint16 height = 0;
    QImage::Format format = QImage::Format_Indexed8;
};

// The bytes a QImage of this size and format holds, scan-line padding included, without
// making one; 0 for a format without pixels.
KV_EXPORT qint64 imageBytes(const ImageInfo& info);

// Probes a "BMP", "PNG", "PCX" or "GIF" header from the device's current position (the device
// must already be readable). An unreadable device, a wrong signature, a truncated header, a
// size that does not fit 16 bits or another format give 0 x 0 Format_Indexed8.
KV_EXPORT ImageInfo imageInfoFromFile(QIODevice* device, const char* format);

} // namespace KV
