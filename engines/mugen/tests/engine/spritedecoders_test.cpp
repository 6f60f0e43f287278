// The emulator's sprite decoders: their cases, their exact success rule, and truncated and
// random input, which must fail cleanly inside the buffers.
#include "engine/platform/spritedecoders.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One decoder call with its outcome. outputLength stands apart from expected, so that a case can
// ask for fewer or more bytes than its stream yields and must then fail.
struct Case
{
    const char* name;
    Engine::DecompressFunction decode;
    Bytes input;
    Bytes expected; // empty: fails
    std::uint32_t outputLength;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class DecoderCases : public testing::TestWithParam<Case>
{
};

TEST_P(DecoderCases, DecodeExactly)
{
    const Case& c = GetParam();
    // One guard byte past the output shows nothing is written beyond it.
    Bytes output(c.outputLength + 1, 0xEE);
    // The decoder is told the wanted length, not the real size of the buffer, which is one byte
    // larger for the guard.
    const bool ok = c.decode(c.input.data(), std::uint32_t(c.input.size()), output.data(), c.outputLength);
    // An empty expected list stands for failure, so a case cannot describe a success that produces
    // no bytes.
    EXPECT_EQ(ok, !c.expected.empty());
    EXPECT_EQ(output.back(), 0xEE);
    if (ok) {
        // The guard byte is left out of the comparison. After a failure the content of the buffer
        // is not looked at.
        EXPECT_EQ(Bytes(output.begin(), output.end() - 1), c.expected);
    }
}

// In the RLE8 cases 0x42 is a run of its low six bits, 2, of the next byte, and 0x80 stands for
// itself. In RLE5, 0x02 gives 2 + 1 pixels, 0x81 says that a colour and one data byte follow, and
// 0x23 is 1 + 1 pixels of colour 3. In LZ5, 0x43 is two pixels of colour 3, while 0x01, 0x00 is a
// long run of 0 + 8 pixels of colour 1. The names become part of the test names, so they must be
// unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Engine, DecoderCases,
    testing::Values(Case{"rle8_run_and_pixel", Engine::loadRLE8, {0x42, 0x07, 0x80}, {7, 7, 0x80}, 3},
                    Case{"rle8_output_too_short", Engine::loadRLE8, {0x42, 0x07, 0x80}, {}, 2},
                    Case{"rle8_output_too_long", Engine::loadRLE8, {0x42, 0x07, 0x80}, {}, 4},
                    Case{"rle8_zero_run", Engine::loadRLE8, {0x40, 0x05, 0x09}, {9}, 1},
                    Case{"rle8_run_without_value", Engine::loadRLE8, {0x09, 0x43}, {}, 4},
                    Case{"rle5_runs_and_data", Engine::loadRLE5, {0x02, 0x81, 0x05, 0x23}, {5, 5, 5, 3, 3}, 5},
                    Case{"rle5_colour_zero", Engine::loadRLE5, {0x01, 0x00}, {0, 0}, 2},
                    Case{"rle5_data_cut", Engine::loadRLE5, {0x00, 0x82, 0x01, 0x21}, {}, 4},
                    Case{"lz5_runs", Engine::loadLZ5, {0x00, 0x43, 0x01, 0x00}, {3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, 10},
                    // A short copy of offset 0 repeats the previous byte.
                    Case{"lz5_short_copy", Engine::loadLZ5, {0x02, 0x27, 0x02, 0x00}, {7, 7, 7, 7}, 4},
                    Case{"lz5_copy_before_output", Engine::loadLZ5, {0x02, 0x27, 0x02, 0x05}, {}, 4},
                    // The fourth short copy takes its offset from the recycled bits.
                    Case{"lz5_fourth_short_copy",
                         Engine::loadLZ5,
                         {0x1E, 0x25, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01},
                         {5, 5, 5, 5, 5, 5, 5, 5, 5},
                         9},
                    Case{"lz5_long_copy", Engine::loadLZ5, {0x02, 0x24, 0x00, 0x00, 0x02}, {4, 4, 4, 4, 4, 4}, 6},
                    Case{"lz5_long_copy_cut", Engine::loadLZ5, {0x02, 0x24, 0x00, 0x00}, {}, 6}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

QByteArray pngOf(const QImage& image)
{
    // The buffer writes straight into this array, so it is declared first and outlives the buffer.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

TEST(PNGDecoders, DepthByImageFormat)
{
    QImage indexed(3, 2, QImage::Format_Indexed8);
    // A single colour for every index shows that the decoder returns indices: a palette lookup
    // would give 1, 2 or 3, not the 4 of the fill.
    indexed.setColorTable(QVector<QRgb>(256, qRgb(1, 2, 3)));
    indexed.fill(4);
    QImage opaque(3, 2, QImage::Format_RGB32);
    opaque.fill(qRgb(10, 20, 30));
    QImage alpha(3, 2, QImage::Format_ARGB32);
    alpha.fill(qRgba(200, 100, 50, 128));

    const QByteArray p8 = pngOf(indexed);
    const QByteArray p24 = pngOf(opaque);
    const QByteArray p32 = pngOf(alpha);
    // Room for the largest result here, 3 x 2 pixels of four bytes.
    std::vector<std::uint8_t> out(24);
    const auto call = [&](Engine::DecompressFunction f, const QByteArray& data, std::uint32_t length) {
        return f(data.constData(), std::uint32_t(data.size()), out.data(), length);
    };
    EXPECT_TRUE(call(Engine::loadPNG8, p8, 6));
    EXPECT_EQ(out[5], 4);
    // The length must match the image: 3 x 2 pixels at one byte are 6, and one byte less is
    // refused.
    EXPECT_FALSE(call(Engine::loadPNG8, p8, 5));
    EXPECT_FALSE(call(Engine::loadPNG24, p8, 24));
    // Qt loads an opaque PNG at depth 32: its format, not its depth, says 24 bits.
    EXPECT_TRUE(call(Engine::loadPNG24, p24, 18));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), (Bytes{10, 20, 30}));
    // 24 is the right length for six pixels of four bytes, so it is the missing alpha channel that
    // makes this fail.
    EXPECT_FALSE(call(Engine::loadPNG32, p24, 24));
    EXPECT_TRUE(call(Engine::loadPNG32, p32, 24));
    // Premultiplied: 200 * 128 / 255.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{100, 50, 25, 128}));
    // Data that is not a PNG is reported as a failure.
    EXPECT_FALSE(call(Engine::loadPNG8, QByteArray("GIF89a"), 24));
}

TEST(DecoderTable, KindsTwoToSeven)
{
    EXPECT_EQ(Engine::decompressFunction(2), &Engine::loadRLE8);
    EXPECT_EQ(Engine::decompressFunction(4), &Engine::loadLZ5);
    EXPECT_EQ(Engine::decompressFunction(7), &Engine::loadPNG32);
    // Kinds 1 and 8 lie just outside the table on either side and give null, so a caller has to
    // check before calling.
    EXPECT_EQ(Engine::decompressFunction(1), nullptr);
    EXPECT_EQ(Engine::decompressFunction(8), nullptr);
}

// Every prefix of valid data and random data fail or succeed without leaving the buffers
// (AddressSanitizer watches the exact-size heap blocks).
TEST(DecoderFuzz, TruncatedAndRandomInput)
{
    // One whole stream for each decoder, in the order of the decoders below. The first yields 2 +
    // 1 + 5 + 1 = 9 bytes, so the output size 9 fits it exactly while the other sizes are too
    // short or too long.
    const Bytes valid[3] = {{0x42, 0x07, 0x80, 0x45, 0x01, 0x02},
                            {0x02, 0x81, 0x05, 0x23, 0x00, 0x83, 0x01, 0x21, 0x22, 0x23},
                            {0x1E, 0x25, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x04}};
    const Engine::DecompressFunction decoders[3] = {Engine::loadRLE8, Engine::loadRLE5, Engine::loadLZ5};
    // A fixed seed gives the same input on each run, so a failure can be repeated.
    std::mt19937 random(39);
    for (int d = 0; d < 3; ++d) {
        // From no input at all up to and including the whole stream.
        for (std::size_t n = 0; n <= valid[d].size(); ++n) {
            std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[n]);
            std::copy(valid[d].begin(), valid[d].begin() + std::ptrdiff_t(n), in.get());
            for (std::uint32_t size : {0u, 1u, 7u, 9u, 64u}) {
                std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
                // The result is ignored, since either answer is allowed; what counts is that the
                // call stays within both blocks.
                decoders[d](in.get(), std::uint32_t(n), out.get(), size);
            }
        }
        for (int round = 0; round < 2000; ++round) {
            const std::size_t n = random() % 64;
            std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[n]);
            for (std::size_t i = 0; i < n; ++i)
                in[i] = std::uint8_t(random());
            const std::uint32_t size = random() % 300;
            std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
            decoders[d](in.get(), std::uint32_t(n), out.get(), size);
        }
    }
    for (int round = 0; round < 200; ++round) {
        QImage image(5, 4, QImage::Format_ARGB32);
        image.fill(qRgba(1, 2, 3, 4));
        QByteArray png = pngOf(image);
        // The new length is between 0 and size - 1, so at least the last byte is lost. Then one
        // remaining byte is overwritten, unless none is left, as the remainder by zero would be
        // undefined.
        png.truncate(int(random() % std::uint32_t(png.size())));
        if (!png.isEmpty())
            png[int(random() % std::uint32_t(png.size()))] = char(random());
        // A QByteArray keeps a zero byte after its data, which would hide a read one past the end;
        // this block has no such spare byte.
        const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[std::size_t(png.size())]);
        std::copy(png.begin(), png.end(), in.get());
        // 5 x 4 pixels at four bytes, the most that an image of this size needs.
        std::vector<std::uint8_t> out(80);
        for (auto decode : {Engine::loadPNG8, Engine::loadPNG24, Engine::loadPNG32})
            decode(in.get(), std::uint32_t(png.size()), out.data(), std::uint32_t(out.size()));
    }
}

} // namespace
