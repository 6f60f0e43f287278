#include "kv/image/hqx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Word = std::uint32_t;
using Filter = void (*)(unsigned char*, unsigned char*, unsigned int, unsigned int, unsigned int);

struct Scale
{
    const char* name;
    Filter filter;
    unsigned n;
};

const Scale scales[] = {{"hq2x", HQ2X_Filter, 2}, {"hq3x", HQ3X_Filter, 3}, {"hq4x", HQ4X_Filter, 4}};

// Runs a filter on a packed image and returns the packed result (N*w by N*h words).
std::vector<Word> run(const Scale& s, std::vector<Word> source, unsigned width, unsigned height)
{
    std::vector<Word> out(std::size_t(s.n) * s.n * width * height, 0xdeadbeef);
    s.filter(reinterpret_cast<unsigned char*>(source.data()), reinterpret_cast<unsigned char*>(out.data()), width,
             height, 4 * s.n * width);
    return out;
}

Word at(const std::vector<Word>& out, const Scale& s, unsigned width, unsigned x, unsigned y)
{
    return out[std::size_t(y) * s.n * width + x];
}

// A 3x3 image of one centre with its eight neighbours w1..w9 in reading order; the result is
// the centre's block.
std::vector<Word> centreBlock(const Scale& s, const std::vector<Word>& nine)
{
    const std::vector<Word> out = run(s, nine, 3, 3);
    std::vector<Word> block;
    for (unsigned i = 0; i < s.n; ++i)
        for (unsigned j = 0; j < s.n; ++j)
            block.push_back(at(out, s, 3, s.n + j, s.n + i));
    return block;
}

Word reduced(Word w) { return (w & 0xff000000u) | (w & 0xf8fcf8u); }

} // namespace

TEST(HqxFilter, SinglePixelKeepsItsReducedColourAndAlpha)
{
    for (const Scale& s : scales) {
        const std::vector<Word> out = run(s, {0x80123456u}, 1, 1);
        for (Word w : out)
            EXPECT_EQ(w, 0x80103450u) << s.name;
    }
}

TEST(HqxFilter, FlatImageStaysFlat)
{
    for (const Scale& s : scales) {
        const std::vector<Word> out = run(s, std::vector<Word>(5 * 4, 0xff6a7b8cu), 5, 4);
        ASSERT_EQ(out.size(), std::size_t(s.n * s.n * 20));
        for (Word w : out)
            EXPECT_EQ(w, reduced(0xff6a7b8cu)) << s.name;
    }
}

TEST(HqxFilter, EmptyImageWritesNothing)
{
    for (const Scale& s : scales) {
        std::vector<Word> source(4, 0xffffffffu), out(64, 0x12345678u);
        s.filter(reinterpret_cast<unsigned char*>(source.data()), reinterpret_cast<unsigned char*>(out.data()), 0, 4,
                 0);
        s.filter(reinterpret_cast<unsigned char*>(source.data()), reinterpret_cast<unsigned char*>(out.data()), 4, 0,
                 16 * s.n);
        for (Word w : out)
            EXPECT_EQ(w, 0x12345678u) << s.name;
    }
}

TEST(HqxFilter, StraightEdgeStaysSharp)
{
    // Two flat halves of very different colours.
    const Word white = 0xffffffffu, black = 0xff000000u;
    for (const Scale& s : scales) {
        const std::vector<Word> out = run(s, {white, white, black, black, white, white, black, black}, 4, 2);
        for (unsigned y = 0; y < 2 * s.n; ++y)
            for (unsigned x = 0; x < 4 * s.n; ++x)
                EXPECT_EQ(at(out, s, 4, x, y), reduced(x < 2 * s.n ? white : black)) << s.name << " " << x << "," << y;
    }
}

TEST(HqxFilter, LonePixelBlendsWithItsSurroundingOnly)
{
    const Word white = 0xffffffffu, black = 0xff000000u;
    std::vector<Word> image(9, white);
    image[4] = black;
    const Scale& s = scales[0];
    const std::vector<Word> out = run(s, image, 3, 3);
    for (unsigned y = 0; y < 6; ++y) {
        for (unsigned x = 0; x < 6; ++x) {
            const bool centre = x / 2 == 1 && y / 2 == 1;
            // Every neighbour differs and the edge pairs are alike: 14:1:1 towards white.
            EXPECT_EQ(at(out, s, 3, x, y), centre ? 0xff1f1f1fu : reduced(white)) << x << "," << y;
        }
    }
}

TEST(HqxFilter, BlueAndAlphaDoNotSeparateButAreMixed)
{
    // Neighbours differ from the centre only in blue: all are similar (pattern 0).
    const std::vector<Word> nine = {0xff000000u, 0xff000000u, 0xff000000u, 0xff000040u, 0xff000080u,
                                    0xff0000c0u, 0xff000000u, 0xff0000f8u, 0xff000000u};
    const std::vector<Word> hq2 = centreBlock(scales[0], nine);
    EXPECT_EQ(hq2[0], 0xff000000u | ((2 * 0x80 + 0x00 + 0x40) / 4));
    EXPECT_EQ(hq2[3], 0xff000000u | ((2 * 0x80 + 0xc0 + 0xf8) / 4));

    // hq3x on pattern 0: 2:1:1 corners, 3:1 towards the side neighbour, centre kept.
    const std::vector<Word> hq3 = centreBlock(scales[1], nine);
    EXPECT_EQ(hq3[0], 0xff000000u | ((2 * 0x80 + 0x00 + 0x40) / 4));
    EXPECT_EQ(hq3[1], 0xff000000u | ((3 * 0x80 + 0x00) / 4));
    EXPECT_EQ(hq3[3], 0xff000000u | ((3 * 0x80 + 0x40) / 4));
    EXPECT_EQ(hq3[4], 0xff000080u);
    EXPECT_EQ(hq3[5], 0xff000000u | ((3 * 0x80 + 0xc0) / 4));
    EXPECT_EQ(hq3[7], 0xff000000u | ((3 * 0x80 + 0xf8) / 4));
}

TEST(HqxFilter, AlphaIsMixedWithTheColourWeights)
{
    const Word p = 0xff204060u, clear = 0x00204060u;
    const std::vector<Word> block = centreBlock(scales[0], {p, clear, p, clear, p, p, p, p, p});
    EXPECT_EQ(block[0], (127u << 24) | reduced(p & 0xffffff));
    EXPECT_EQ(block[1], (191u << 24) | reduced(p & 0xffffff));
    EXPECT_EQ(block[2], (191u << 24) | reduced(p & 0xffffff));
    EXPECT_EQ(block[3], reduced(p));
}

TEST(HqxFilter, KeyLimitsDecideSimilarity)
{
    // In a one-row image [centre, neighbour] the centre's top-right block pixel leans
    // towards a similar neighbour and keeps the centre beside a different one.
    struct Case
    {
        Word neighbour;
        Word expected;
    };
    const Case cases[] = {
        {0xff1c0000u, 0xff060000u}, // red 28: U differs by 7, similar
        {0xff200000u, 0xff000000u}, // red 32: U differs by 8, different
        {0xff181800u, 0xff060600u}, // red and green 24: V differs by 6, similar
        {0xff1c1c00u, 0xff000000u}, // red and green 28: V differs by 7, different
    };
    const Scale& s = scales[0];
    for (const Case& c : cases) {
        const std::vector<Word> out = run(s, {0xff000000u, c.neighbour}, 2, 1);
        EXPECT_EQ(at(out, s, 2, 1, 0), c.expected) << std::hex << c.neighbour;
    }
}

TEST(HqxFilter, AllDifferentWithDifferentEdgesCopiesTheCentre)
{
    const Word white = 0xffffffffu, red = 0xffff0000u, green = 0xff00ff00u, black = 0xff000000u;
    for (const Scale& s : scales) {
        const std::vector<Word> block = centreBlock(s, {black, red, black, green, white, green, black, red, black});
        for (Word w : block)
            EXPECT_EQ(w, reduced(white)) << s.name;
    }
}

TEST(HqxFilter, DestinationPitchPlacesBlockRows)
{
    // Row y + 1 starts 4*N*width + (N - 1)*pitch bytes after row y.
    const Scale& s = scales[0];
    std::vector<Word> source = {0xff102030u, 0xff102030u};
    std::vector<Word> out(2 * 2 * 4, 0);
    s.filter(reinterpret_cast<unsigned char*>(source.data()), reinterpret_cast<unsigned char*>(out.data()), 1, 2, 16);
    const Word r = reduced(0xff102030u);
    const std::vector<Word> expected = {r, r, 0, 0, r, r, r, r, 0, 0, r, r, 0, 0, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST(HqxFilter, ThinDiagonalStaysConnected)
{
    // A one-pixel line from bottom-left to top-right: the centre keeps its colour towards
    // the line's neighbours and is rounded off towards the open sides.
    const Word white = 0xffffffffu, black = 0xff000000u;
    const Scale& s = scales[2];
    const std::vector<Word> block =
        centreBlock(s, {white, white, black, white, black, white, black, white, white});
    auto cell = [&](unsigned row, unsigned column) { return block[row * 4 + column]; };
    EXPECT_EQ(cell(0, 3), 0xff3e3f3eu); // 6:1:1 towards the two white sides
    EXPECT_EQ(cell(3, 0), 0xff3e3f3eu);
    EXPECT_EQ(cell(0, 0), 0xff7c7e7cu); // 2:1:1, the open corner
    EXPECT_EQ(cell(3, 3), 0xff7c7e7cu);
    EXPECT_EQ(cell(1, 2), black);
    EXPECT_EQ(cell(2, 1), black);

    // The white pixel beside the line fills its corner at the line.
    const std::vector<Word> out = run(s, {white, white, black, white, black, white, black, white, white}, 3, 3);
    EXPECT_EQ(at(out, s, 3, 7, 3), black);
    EXPECT_EQ(at(out, s, 3, 4, 0), reduced(white));
}
