/*
 * Checks the SFF image codecs from several sides: byte buffers go through encode and decode, whole
 * images through encodeImage and decodeImage, and a stream cache drives the same codec when its
 * items store and return data. The input comes from two generators, a small repeating pattern and
 * a larger image that covers a range of values. Comparisons use whole scan lines with their
 * padding, so both generators clear the image memory before they set pixels. Codecs 2, 4, 5 and 6
 * are expected to encode and decode, 1 and 3 not to encode, 0 and 7 to do neither.
 */
#include "media/sffcodec.h"

#include "kv/image/imageinfo.h"
#include "kv/cache/streamcache.h"

#include <QImage>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Copies the scan lines with their padding. Qt aligns Indexed8 lines to 4 bytes, so a 13 x 7 image
// gives 16 * 7 = 112 bytes, and the padding has to match too when two images are compared.
QByteArray imageBytes(const QImage& image)
{
    return QByteArray(reinterpret_cast<const char*>(image.constBits()),
                      int(image.bytesPerLine() * image.height()));
}

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    // Clears the padding as well, which the pixel loop does not reach but imageBytes copies.
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    image.setColorTable(QVector<QRgb>(256, 0));
    // Values come in runs of three and stay at 16 or below, so codec 4, which holds 0 to 31, can
    // take them too.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar((x / 3 + y) % 17);
    return image;
}

TEST(SFFCodec, RawRowsWidenToScanLines)
{
    const SFFCodec codec;
    KV::ImageInfo info{10, 2, QImage::Format_Indexed8};
    const QByteArray rows("abcdefghijABCDEFGHIJ", 20);
    QByteArray out;
    ASSERT_TRUE(codec.decode(1, &info, rows, out));
    // Each row of 10 is padded to 12 bytes, 2 * 12 = 24, so the second row moves from offset 10 to
    // offset 12.
    ASSERT_EQ(out.size(), 24);
    EXPECT_EQ(out.mid(0, 10), rows.mid(0, 10));
    EXPECT_EQ(out.mid(12, 10), rows.mid(10, 10));

    // A width of 12 needs no padding, so the rows come out unchanged.
    info.width = 12;
    const QByteArray aligned(24, 'x');
    out.clear();
    ASSERT_TRUE(codec.decode(1, &info, aligned, out));
    EXPECT_EQ(out, aligned);
}

TEST(SFFCodec, RefusesCodecsItCannotProduce)
{
    const SFFCodec codec;
    const QImage image = pattern(8, 4);
    KV::ImageInfo info{8, 4, QImage::Format_Indexed8};
    for (unsigned number : {0u, 1u, 3u, 7u}) {
        QByteArray out("untouched");
        EXPECT_FALSE(codec.encode(number, &info, imageBytes(image), out)) << number;
    }
    QByteArray out;
    EXPECT_FALSE(codec.decode(0, &info, imageBytes(image), out));
    EXPECT_FALSE(codec.decode(7, &info, imageBytes(image), out));
    EXPECT_TRUE(out.isEmpty());
}

class SFFCodecRoundTrip : public ::testing::TestWithParam<unsigned>
{
};

// Every codec the cache stores under gives back the same decoded bytes.
TEST_P(SFFCodecRoundTrip, ThroughTheStreamCache)
{
    KV::StreamCache* cache = KV::StreamCache::instance(new SFFCodec, KV::StreamCache::Memory);
    ASSERT_NE(cache, nullptr);
    const QImage image = pattern(13, 7);
    KV::ImageInfo info{13, 7, QImage::Format_Indexed8};
    KV::StreamCache::Item* item = cache->addItem(QVariant());
    ASSERT_TRUE(item->setData(imageBytes(image), GetParam(), &info, 0));
    EXPECT_EQ(item->format(), GetParam());
    // Raw data that differ from the image show that the item holds encoded bytes and not its
    // input.
    EXPECT_NE(item->rawData(), imageBytes(image));
    EXPECT_EQ(item->data(), imageBytes(image));
    item->release();
    cache->release();
}

INSTANTIATE_TEST_SUITE_P(Codecs, SFFCodecRoundTrip, ::testing::Values(2u, 4u, 5u, 6u));

// An image that holds every value below `values` in every byte of its pixels: each once,
// then in runs of every length from 1 to 300, then in noise.
QImage everyValue(QImage::Format format, int values)
{
    // With 301 columns, row 0 can count through as many as 256 values.
    const int width = 301;
    QImage image(width, 3 + values, format);
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    if (format == QImage::Format_Indexed8)
        image.setColorTable(QVector<QRgb>(256, 0));
    const int bytes = format == QImage::Format_Indexed8 ? 1 : 4;
    const auto set = [&](int x, int y, int value) {
        uchar* pixel = image.scanLine(y) + x * bytes;
        // Shifts each byte of a pixel by 67 so that the channels differ: value 0 gives 0, 67, 134,
        // 201 with 256 values and 0, 3, 6, 9 with 32.
        for (int b = 0; b < bytes; ++b)
            pixel[b] = uchar((value + 67 * b) % values);
        // RGB32 has no alpha: its fourth byte is always 255.
        if (format == QImage::Format_RGB32)
            pixel[3] = 255;
    };
    for (int x = 0; x < width; ++x)
        set(x, 0, x);
    // A fixed seed makes the noise the same on each run.
    std::uint32_t noise = 12345;
    for (int x = 0; x < width; ++x) {
        noise = noise * 1103515245u + 12345u;
        set(x, 1, int(noise >> 16));
        set(x, 2, (x / 13) * 7);
    }
    // Row 10 starts with eight pixels of 7, then counts on from (7 + 8) % values = 15.
    for (int y = 3; y < image.height(); ++y)
        for (int x = 0; x < width; ++x)
            set(x, y, x < y - 2 ? y - 3 : (y - 3 + x) % values);
    return image;
}

// Every codec gives back every value it can hold, and refuses an image it cannot hold
// instead of storing other values.
TEST(SFFCodec, RoundTripsItsWholeValueRange)
{
    struct Case {
        const char* name;
        unsigned codec;
        QImage::Format format;
        int values;
        // Whether encoding must succeed. It is false for values or formats the codec cannot hold
        // and for codecs that only decode.
        bool holds;
    };
    const Case cases[] = {
        {"RLE8 indices 0-255", 2, QImage::Format_Indexed8, 256, true},
        {"RLE8 true colour", 2, QImage::Format_RGB32, 256, false},
        {"LZ5 indices 0-31", 4, QImage::Format_Indexed8, 32, true},
        {"LZ5 indices 0-32", 4, QImage::Format_Indexed8, 33, false},
        {"LZ5 indices 0-255", 4, QImage::Format_Indexed8, 256, false},
        {"LZ5 true colour", 4, QImage::Format_RGB32, 32, false},
        {"PNG indices 0-255", 5, QImage::Format_Indexed8, 256, true},
        {"PNG RGB 0-255", 5, QImage::Format_RGB32, 256, true},
        {"PNG RGBA 0-255", 5, QImage::Format_ARGB32, 256, true},
        {"PCX indices 0-255", 6, QImage::Format_Indexed8, 256, true},
        {"raw rows (decode only)", 1, QImage::Format_Indexed8, 256, false},
        {"RLE5 (decode only)", 3, QImage::Format_Indexed8, 32, false},
    };
    KV::StreamCache* cache = KV::StreamCache::instance(new SFFCodec, KV::StreamCache::Memory);
    ASSERT_NE(cache, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = everyValue(c.format, c.values);
        KV::ImageInfo info{quint16(image.width()), quint16(image.height()), c.format};
        // encodeImage reports a refusal as an empty array, while setData below reports it as
        // false.
        EXPECT_EQ(SFFCodec::encodeImage(c.codec, image).isEmpty(), !c.holds);
        KV::StreamCache::Item* item = cache->addItem(QVariant());
        EXPECT_EQ(item->setData(imageBytes(image), c.codec, &info, 0), c.holds);
        if (c.holds) {
            EXPECT_EQ(item->format(), c.codec);
            EXPECT_EQ(item->data(), imageBytes(image));
            EXPECT_EQ(imageBytes(SFFCodec::decodeImage(c.codec, info, item->rawData())), imageBytes(image));
        }
        item->release();
    }
    cache->release();
}

TEST(SFFCodec, PNG8CarriesOnlyTheNeededChunks)
{
    const QImage image = pattern(5, 5);
    const QByteArray png = SFFCodec::encodeImage(5, image);
    ASSERT_FALSE(png.isEmpty());
    QList<QByteArray> types;
    // Steps over the 8-byte signature, then from chunk to chunk: length, type and CRC take 12
    // bytes besides the data, so a PLTE of 768 bytes moves the position by 780.
    for (int pos = 8; pos + 8 <= png.size();) {
        const quint32 length = quint32(uchar(png[pos])) << 24 | quint32(uchar(png[pos + 1])) << 16
                               | quint32(uchar(png[pos + 2])) << 8 | quint32(uchar(png[pos + 3]));
        types << png.mid(pos + 4, 4);
        if (types.last() == "PLTE") {
            EXPECT_EQ(length, 768u);
            EXPECT_EQ(png.mid(pos + 8, 768), QByteArray(768, 0));
        }
        pos += int(length) + 12;
    }
    EXPECT_EQ(types, QList<QByteArray>({"IHDR", "PLTE", "IDAT", "IEND"}));
}

TEST(SFFCodec, StripPNGChunks)
{
    const SFFCodec codec;
    const QByteArray pcx = SFFCodec::encodeImage(6, pattern(4, 4));
    EXPECT_EQ(codec.stripPNGChunks(pcx), pcx);

    const QByteArray png = SFFCodec::encodeImage(5, pattern(4, 4));
    // A text chunk between IHDR and PLTE goes; a cut before IEND keeps what came before.
    const int plte = png.indexOf("PLTE") - 4;
    // The inserted chunk has 4 length, 4 type, 1 data and 4 CRC bytes. The explicit 13 is needed
    // because the literal contains zeros.
    QByteArray withText = png.left(plte) + QByteArray("\x00\x00\x00\x01tEXtx\x00\x00\x00\x00", 13) + png.mid(plte);
    EXPECT_EQ(codec.stripPNGChunks(withText), png);
    const int iend = png.indexOf("IEND") - 4;
    // The cut falls two bytes into the type of IEND, and the whole partial chunk is dropped.
    EXPECT_EQ(codec.stripPNGChunks(png.left(iend + 6)), png.left(iend));
}

TEST(SFFCodec, DecodedDataOfAnotherSizeAreRefused)
{
    const SFFCodec codec;
    const QByteArray png = SFFCodec::encodeImage(5, pattern(6, 6));
    KV::ImageInfo info{5, 6, QImage::Format_Indexed8};
    QByteArray out;
    EXPECT_FALSE(codec.decode(5, &info, png, out));
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
