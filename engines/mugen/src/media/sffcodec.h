#pragma once

#include "kv/cache/streamcache.h"

#include <QByteArray>
#include <QImage>

namespace KV {
struct ImageInfo;
}

// The codec of a sprite archive's stored pixels: numbers 1 (raw rows, decode only), 2 RLE8,
// 3 RLE5 (decode only), 4 LZ5, 5 PNG (IHDR, PLTE, IDAT and IEND only) and 6 PCX. Decoded bytes
// are the pixel bytes of a QImage of the item's size and format. Stateless: safe on any
// thread at once. A sprite archive's stream cache owns one.
class SFFCodec : public KV::StreamCache::Codec
{
public:
    // Appends the decoded bytes to output. `info` points to the item's KV::ImageInfo.
    bool decode(unsigned codec, void* info, const QByteArray& input, QByteArray& output) const override;
    // Replaces output by the stored form of the decoded bytes in input.
    bool encode(unsigned codec, void* info, const QByteArray& input, QByteArray& output) const override;

    // The PNG with every chunk but IHDR, PLTE, IDAT and IEND removed; other bytes unchanged.
    QByteArray stripPNGChunks(const QByteArray& png) const;

    // Whether input bytes can decode to an image of the recorded size at all: the run codecs
    // give at most MaxRunExpansion pixel bytes for one byte of input, raw rows exactly
    // theirs. PNG and PCX bring a header of their own, which their readers hold against
    // their data.
    static bool canHold(unsigned codec, const KV::ImageInfo& info, qint64 inputBytes);
    static constexpr quint64 MaxRunExpansion = 264;
    // The image held by stored bytes; null when they do not decode to an image of exactly the
    // recorded size and format. Nothing of that size is made for input that cannot hold it.
    static QImage decodeImage(unsigned codec, const KV::ImageInfo& info, const QByteArray& input);
    // The stored form of an image; empty when the codec cannot produce it.
    static QByteArray encodeImage(unsigned codec, const QImage& image);
    // The decoded bytes of an image: its pixel bytes with the padding of its rows.
    static QByteArray imageBytes(const QImage& image);
    // Bits of one packed pixel: Indexed8 8, RGB32 24, ARGB32 (premultiplied or not) 32, else 0.
    static int bitsPerPixel(QImage::Format format);
    // Codec under which the data of an SFF v2 compression code are kept; 0 for none.
    static unsigned codecOfCompression(unsigned compression);
};
