#include "image/imagetestutil.h"
#include "support/kvtest.h"
#include "image/sffsprites.h"

#include "kv/image/pixelcodecs.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace ImageTest;

namespace {

QByteArray encode(bool (*encoder)(const QImage&, QIODevice*), const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(encoder(image, &buffer));
    return out;
}

QByteArray encodeLZ5(const QImage& image, bool lzMatching)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(KV::saveLZ5(image, &buffer, lzMatching));
    return out;
}

// Decodes into a fresh image of the size; returns the decoder's result.
bool decode(bool (*decoder)(QImage&, QIODevice*), QByteArray data, QImage& image, int width,
            int height)
{
    image = QImage(width, height, QImage::Format_Indexed8);
    std::memset(image.bits(), 0xEE, size_t(image.sizeInBytes()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return decoder(image, &buffer);
}

QImage row(std::initializer_list<int> values)
{
    return indexedImage(int(values.size()), 1, bytes(values));
}

QImage repeated(int value, int count)
{
    return indexedImage(count, 1, QByteArray(count, char(value)));
}

} // namespace

TEST(RLE8, EncodesThePacketsOfSmallCases)
{
    struct Case {
        const char* name;
        QImage image;
        QByteArray packets;
    };
    const Case cases[] = {
        {"single 0x40 is a run of one", row({0x40}), bytes({0x41, 0x40})},
        {"single 0x7F is a run of one", row({0x7F}), bytes({0x41, 0x7F})},
        {"single 0x3F is bare", row({0x3F}), bytes({0x3F})},
        {"single 0x80 is bare", row({0x80}), bytes({0x80})},
        {"64 equal bytes", repeated(5, 64), bytes({0x7F, 0x05, 0x05})},
        {"run of two", row({9, 9, 0xC5}), bytes({0x42, 9, 0xC5})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encode(KV::saveRLE8, c.image).toHex(), c.packets.toHex()) << c.name;
}

TEST(RLE8, DecodesRunsAcrossRowsAndSkipsPadding)
{
    QImage image;
    // 0x40 0x09 is an empty run; a run of five crosses from row 0 into row 1 of a 3-wide image.
    ASSERT_TRUE(decode(KV::loadRLE8, bytes({0x40, 0x09, 0x45, 0x07, 0x02}), image, 3, 2));
    EXPECT_EQ(pixelBytes(image).toHex(), bytes({7, 7, 7, 7, 7, 2}).toHex());
    EXPECT_EQ(image.constScanLine(0)[3], 0xEE) << "padding untouched";
}

TEST(RLE8, StopsWhenTheImageIsFull)
{
    QByteArray data = bytes({0x42, 3, 0x42, 4, 0x42, 5});
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImage image(2, 1, QImage::Format_Indexed8);
    ASSERT_TRUE(KV::loadRLE8(image, &buffer));
    EXPECT_EQ(buffer.pos(), 2) << "the bytes after the last pixel stay unread";
}

TEST(RLE8, ReportsStreamsThatEndInsideAPacket)
{
    QImage image;
    EXPECT_FALSE(decode(KV::loadRLE8, bytes({1, 0x43}), image, 4, 1));
    EXPECT_EQ(image.constScanLine(0)[0], 1) << "pixels before the cut stay";
    // Between packets the stream may end early; the rest keeps the caller's pixels.
    EXPECT_TRUE(decode(KV::loadRLE8, bytes({1, 2}), image, 4, 1));
    EXPECT_EQ(pixelBytes(image).toHex(), bytes({1, 2, 0xEE, 0xEE}).toHex());
}

// Streams that stop short of a wide image, decoded in place and into a span that ends where
// its allocation ends (the address sanitizer watches past it): past the pixels its tokens
// cover the decoder leaves every byte as it was, so the rest keeps the caller's pixels.
TEST(RLE8, WritesNothingPastThePixelsItsTokensCover)
{
    std::mt19937 random(61);
    auto stream = [&random](int tokens, int runShare, bool cutInsideAPacket) {
        QByteArray data;
        for (int i = 0; i < tokens; ++i) {
            if (int(random() % 100) < runShare)
                data += char(0x40 | int(random() % 64)) + QByteArray(1, char(random() % 64));
            else
                data += char(random() % 64);
        }
        if (cutInsideAPacket)
            data += char(0x45);
        return data;
    };
    const struct
    {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"runs only", stream(60, 100, false)},
        {"literals only", stream(90, 0, false)},
        {"mixed", stream(120, 40, false)},
        {"zero-length runs last", stream(50, 50, false) + bytes({0x40, 7, 0x40, 8, 0x40, 9})},
        {"cut inside a packet", stream(80, 50, true)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // What the bytes give read one by one.
        QByteArray pixels;
        for (int i = 0; i < row.data.size(); ++i) {
            const auto b = std::uint8_t(row.data.at(i));
            if ((b & 0xC0) != 0x40)
                pixels += char(b);
            else if (i + 1 < row.data.size())
                pixels += QByteArray(b & 0x3F, row.data.at(++i));
        }
        // A whole number of 4-byte words: the image rows have no padding and decode in place.
        const std::size_t room = (std::size_t(pixels.size()) + 203) & ~std::size_t(3);
        const QByteArray rest(int(room) - pixels.size(), char(0xEE));
        std::vector<std::uint8_t> span(room, 0xEE);
        const KV::SpanDecoding decoded = KV::decodeRLE8Span(reinterpret_cast<const std::uint8_t*>(row.data.constData()),
                                                            std::size_t(row.data.size()), span.data(), room);
        ASSERT_EQ(decoded.written, std::size_t(pixels.size()));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(span.data()), int(room)).toHex(),
                  (pixels + rest).toHex());

        QImage image;
        decode(KV::loadRLE8, row.data, image, int(room), 1);
        EXPECT_EQ(pixelBytes(image).toHex(), (pixels + rest).toHex());
    }
}

TEST(RLE5, DecodesRunsAndDataBytes)
{
    QImage image;
    ASSERT_TRUE(decode(KV::loadRLE5, bytes({0x00, 0x00}), image, 1, 1));
    EXPECT_EQ(image.constScanLine(0)[0], 0);
    // A run of three of colour 5, then one data byte: two more pixels of 3; then a run of
    // two of colour 0 that crosses into the next row.
    ASSERT_TRUE(decode(KV::loadRLE5, bytes({0x02, 0x81, 0x05, 0x23, 0x01, 0x00}), image, 4, 2));
    EXPECT_EQ(pixelBytes(image).toHex(), bytes({5, 5, 5, 3, 3, 0, 0, 0xEE}).toHex());
    EXPECT_FALSE(decode(KV::loadRLE5, bytes({0x02, 0x81}), image, 4, 1));
}

TEST(RLE5, OffersNoEncoder)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(KV::saveRLE5(row({1, 2}), &buffer));
    EXPECT_TRUE(out.isEmpty());
}

TEST(LZ5, EncodesThePacketsOfSmallCases)
{
    struct Case {
        const char* name;
        QImage image;
        QByteArray packets;
    };
    // Pairs repeated at distance 2 give short LZ packets between short RLE packets.
    const QImage fourShort = row({1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7, 8, 7, 8});
    const QImage threeShort = row({1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7});
    const Case cases[] = {
        {"seven equal pixels: one short run", repeated(3, 7), bytes({0x00, 0xE3})},
        {"eight equal pixels: one long run", repeated(3, 8), bytes({0x00, 0x03, 0x00})},
        {"263 equal pixels: the longest run", repeated(3, 263), bytes({0x00, 0x03, 0xFF})},
        {"four short LZ packets share the fourth's distance", fourShort,
         bytes({0x24, 0x21, 0x22, 0x01, 0x01, 0x23, 0x24, 0x01, 0x01, 0x25, 0x26, //
                0x09, 0x01, 0x01, 0x27, 0x28, 0x41})},
        {"three short LZ packets each carry their distance", threeShort,
         bytes({0x24, 0x21, 0x22, 0x01, 0x01, 0x23, 0x24, 0x01, 0x01, 0x25, 0x26, //
                0x01, 0x01, 0x01, 0x27})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeLZ5(c.image, true).toHex(), c.packets.toHex()) << c.name;
        QImage back;
        ASSERT_TRUE(decode(KV::loadLZ5, c.packets, back, c.image.width(), 1)) << c.name;
        EXPECT_EQ(pixelBytes(back), pixelBytes(c.image)) << c.name;
    }
}

TEST(LZ5, DecodesRecycledDistanceBits)
{
    // Eight runs of seven pixels (colours 1 to 8), then four short copies of two pixels: three
    // from 7 back, the fourth from 28 back, its distance - 1 (0b00'01'10'11) spread over the
    // top bits of the four length bytes.
    QByteArray stream = bytes({0x00});
    for (int colour = 1; colour <= 8; ++colour)
        stream += char((7 << 5) | colour);
    stream += bytes({0x0F, 0x01, 6, 0x41, 6, 0x81, 6, 0xC1});
    QImage image;
    ASSERT_TRUE(decode(KV::loadLZ5, stream, image, 64, 1));
    const QByteArray tail = pixelBytes(image).mid(56);
    EXPECT_EQ(tail.toHex(), bytes({8, 8, 8, 8, 8, 8, 5, 6}).toHex());
}

TEST(LZ5, RefusesCopiesFromBeforeTheFirstPixel)
{
    QImage image;
    EXPECT_FALSE(decode(KV::loadLZ5, bytes({0x02, 0x21, 0x01, 0x05}), image, 8, 1));
}

TEST(LZ5, FindsShortAndLongMatches)
{
    // A pattern with changes repeated far and near.
    std::mt19937 rng(3);
    QByteArray data(600, 0);
    for (char& c : data)
        c = char(rng() % 31);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    // Copy 10 bytes from 300 back to position 400: only reachable as a long packet.
    std::memcpy(data.data() + 400, data.constData() + 100, 10);
    data[410] = char(31);
    KV::QPack far = KV::lzFind(bytes + 400, 400, 600);
    EXPECT_EQ(far.isLZ, 1);
    EXPECT_EQ(far.isShort, 0);
    EXPECT_EQ(far.value, 300);
    EXPECT_EQ(far.length, 10);
    // The same 10 bytes from 50 back: short.
    std::memcpy(data.data() + 500, data.constData() + 450, 10);
    data[510] = char(31);
    KV::QPack near = KV::lzFind(bytes + 500, 500, 600);
    EXPECT_EQ(near.isLZ, 1);
    EXPECT_EQ(near.isShort, 1);
    EXPECT_EQ(near.value, 50);
    EXPECT_EQ(near.length, 10);
    EXPECT_EQ(KV::lzFind(bytes + 1, 1, 600).isLZ, 0) << "nothing before position 2";
}

TEST(LZ5, WritesLongMatchesInTheLongForm)
{
    // 100 pixels repeated at distance 100: longer than 64, so one long copy.
    QByteArray pixels;
    for (int i = 0; i < 100; ++i)
        pixels += char(i % 29);
    pixels += pixels;
    const QImage image = indexedImage(pixels.size(), 1, pixels);
    const QByteArray stream = encodeLZ5(image, true);
    EXPECT_TRUE(stream.contains(bytes({0x00, 99, 100 - 3}))) << stream.toHex().constData();
    QImage back;
    ASSERT_TRUE(decode(KV::loadLZ5, stream, back, image.width(), 1));
    EXPECT_EQ(pixelBytes(back), pixels);
}

TEST(PixelCodecs, RoundTripRandomSprites)
{
    const QSize sizes[] = {{1, 1}, {3, 5}, {17, 9}, {64, 64}, {123, 77}, {640, 20}};
    std::uint32_t seed = 1;
    for (const QSize size : sizes) {
        for (int trial = 0; trial < 3; ++trial, ++seed) {
            const QImage rle8 = randomSprite(size.width(), size.height(), 256, seed);
            const QImage lz5 = randomSprite(size.width(), size.height(), 32, seed);
            QImage back;
            ASSERT_TRUE(decode(KV::loadRLE8, encode(KV::saveRLE8, rle8), back, size.width(), size.height()));
            EXPECT_EQ(pixelBytes(back), pixelBytes(rle8)) << "RLE8 " << size.width() << "x" << size.height();
            for (bool matching : {true, false}) {
                ASSERT_TRUE(decode(KV::loadLZ5, encodeLZ5(lz5, matching), back, size.width(), size.height()));
                EXPECT_EQ(pixelBytes(back), pixelBytes(lz5))
                    << "LZ5 matching " << matching << " " << size.width() << "x" << size.height();
            }
        }
    }
}

TEST(PixelCodecs, OnlyRunsWithoutMatching)
{
    const QImage image = randomSprite(40, 40, 32, 99);
    const QByteArray stream = encodeLZ5(image, false);
    // Every control byte is 0 when no packet is an LZ copy: decode and count packets.
    QImage back;
    ASSERT_TRUE(decode(KV::loadLZ5, stream, back, 40, 40));
    EXPECT_EQ(pixelBytes(back), pixelBytes(image));
    EXPECT_EQ(stream.at(0), 0);
}

TEST(PixelCodecs, RealSpritesDecodeAndRoundTrip)
{
    const QByteArray sff = KVTest::readFile(KVTest::fixturePath("chars/ryuu/ryuu.sff"));
    ASSERT_FALSE(sff.isEmpty());
    int checked = 0;
    for (int compression : {2, 4}) {
        const auto sprites = v2Sprites(sff, compression);
        ASSERT_FALSE(sprites.isEmpty()) << "compression " << compression;
        for (const auto& sprite : sprites) {
            QImage image;
            ASSERT_TRUE(decode(compression == 2 ? KV::loadRLE8 : KV::loadLZ5, sprite.data, image,
                               sprite.width, sprite.height));
            const QByteArray pixels = pixelBytes(image);
            QImage back;
            ASSERT_TRUE(decode(KV::loadRLE8, encode(KV::saveRLE8, image), back, sprite.width, sprite.height));
            ASSERT_EQ(pixelBytes(back), pixels);
            if (std::all_of(pixels.begin(), pixels.end(), [](char c) { return uchar(c) < 32; })) {
                ASSERT_TRUE(decode(KV::loadLZ5, encodeLZ5(image, true), back, sprite.width, sprite.height));
                ASSERT_EQ(pixelBytes(back), pixels);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

// The packets read one byte at a time, as the reference for the word-at-a-time decoder.
QByteArray rle8ByteByByte(const QByteArray& data, int size)
{
    QByteArray out;
    for (int i = 0; i < data.size() && out.size() < size; ++i) {
        const uchar b = uchar(data[i]);
        if ((b & 0xC0) != 0x40)
            out += char(b);
        else if (++i < data.size())
            out += QByteArray(std::min(b & 0x3F, size - out.size()), data[i]);
    }
    return out;
}

TEST(RLE8, RealSpritesDecodeAsTheirPacketsReadByteByByte)
{
    const QByteArray sff = KVTest::readFile(KVTest::fixturePath("chars/ryuu/ryuu.sff"));
    const auto sprites = v2Sprites(sff, 2);
    ASSERT_FALSE(sprites.isEmpty());
    for (const auto& sprite : sprites) {
        QImage image;
        ASSERT_TRUE(decode(KV::loadRLE8, sprite.data, image, sprite.width, sprite.height));
        ASSERT_EQ(pixelBytes(image), rle8ByteByByte(sprite.data, sprite.width * sprite.height));
    }
}

// Archives decode into fresh images: what short data leave undecoded, the padding included,
// becomes zero instead of whatever the memory held.
TEST(PixelCodecs, ZeroWhatTheDataDoNotReachWhenAsked)
{
    using Loader = bool (*)(QImage&, QIODevice*, KV::Undecoded);
    const struct
    {
        const char* name;
        Loader load;
        QByteArray data;
    } cases[] = {
        {"RLE8", KV::decodeRLE8, bytes({0x45, 0x07, 0x02})},
        {"RLE5", KV::decodeRLE5, bytes({0x04, 0x81, 0x07, 0x02})},
        {"LZ5", KV::decodeLZ5, bytes({0x00, 0xA7, 0x22})},
    };
    for (const auto& c : cases) {
        QImage image(3, 3, QImage::Format_Indexed8);
        std::memset(image.bits(), 0xEE, size_t(image.sizeInBytes()));
        QByteArray data = c.data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        c.load(image, &buffer, KV::Undecoded::Zero);
        EXPECT_EQ(pixelBytes(image).toHex(), bytes({7, 7, 7, 7, 7, 2, 0, 0, 0}).toHex()) << c.name;
        for (int y = 0; y < image.height(); ++y)
            EXPECT_EQ(image.constScanLine(y)[3], 0) << c.name << " padding of row " << y;
    }
}

TEST(PNG, TakesTheFileSizeAndReportsBadData)
{
    QImage image = randomSprite(9, 4, 256, 5);
    QByteArray png = encode(KV::savePNG, image);
    QImage back(1, 1, QImage::Format_Indexed8);
    QBuffer buffer(&png);
    ASSERT_TRUE(KV::loadPNG(back, &buffer)) << "an unopened device is opened";
    EXPECT_EQ(back.size(), image.size());
    EXPECT_EQ(pixelBytes(back.convertToFormat(QImage::Format_Indexed8, image.colorTable())), pixelBytes(image));
    QByteArray junk("not a png");
    QBuffer bad(&junk);
    EXPECT_FALSE(KV::loadPNG(back, &bad));
    EXPECT_TRUE(back.isNull());
}

TEST(RLE5, ReadsThePacketsDataBytesPastAFullImage)
{
    QByteArray data = bytes({0x01, 0x02, 0x21, 0x22, 0x7F});
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImage image(2, 1, QImage::Format_Indexed8);
    ASSERT_TRUE(KV::loadRLE5(image, &buffer));
    EXPECT_EQ(buffer.pos(), 4) << "both data bytes of the packet, nothing after it";
}

// Pixels that every distance matches in full (one colour, two alternating, rows repeated)
// encode in time linear in their count and decode back: a 58 x 65535 sprite saves at once.
TEST(LZ5, EncodingStaysLinearWhereEveryDistanceMatches)
{
    const int width = 58, height = 65535;
    QByteArray uniform(width * height, char(7));
    QByteArray alternating(width * height, 0);
    QByteArray rows(width * height, 0);
    for (int i = 0; i < alternating.size(); ++i) {
        alternating[i] = char(i % 2 ? 3 : 9);
        rows[i] = char((i % width) * 7 % 31);
    }
    for (const QByteArray& pixels : {uniform, alternating, rows}) {
        const QImage image = indexedImage(width, height, pixels);
        QElapsedTimer timer;
        timer.start();
        const QByteArray stream = encodeLZ5(image, true);
        EXPECT_LT(timer.elapsed(), 10000);
        QImage back;
        ASSERT_TRUE(decode(KV::loadLZ5, stream, back, width, height));
        EXPECT_TRUE(pixelBytes(back) == pixels);
    }
}
