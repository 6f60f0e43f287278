/*
 * Holds two ways of mapping 32-bit colours to a 256-entry palette to the results of the plain
 * functions nearestColor and adaptImageToPalette. The helpers draw from the random engine of the
 * calling test, so the order of their calls decides which palettes and pictures come out, and the
 * fixed seeds repeat them on the next run. The mapper test walks one ordered list and hands each
 * step the picture and the indices of the step before it.
 */
#include "kv/image/imageprocessing.h"
#include "kv/image/nearestcoloursearch.h"
#include "kv/image/sequencemapper.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using KV::RGBA;

std::vector<RGBA> randomPalette(std::mt19937& rng)
{
    std::vector<RGBA> palette(256);
    // About half of the entries are opaque and the rest take a random alpha, so translucent
    // palette colours are covered too.
    for (RGBA& entry : palette)
        entry = RGBA(std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                     std::uint8_t(rng() % 2 ? 255 : rng()));
    return palette;
}

// The fast search finds the entry the plain one finds, ties going to the first entry.
TEST(NearestColourSearch, FindsTheEntryThePlainSearchFinds)
{
    std::mt19937 rng(11);
    std::vector<RGBA> repeated(256, RGBA(10, 20, 30, 255));
    repeated[200] = RGBA(200, 0, 0, 255);
    repeated[201] = RGBA(200, 0, 0, 255);
    std::vector<RGBA> grey(256);
    // Neighbours share a grey: entries 6 and 7 are both grey 6, so an opaque pixel of that grey
    // must give 6 and not 7.
    for (int i = 0; i < 256; ++i)
        grey[std::size_t(i)] = RGBA(std::uint8_t(i / 2 * 2), std::uint8_t(i / 2 * 2), std::uint8_t(i / 2 * 2), 255);
    const struct
    {
        const char* name;
        std::vector<RGBA> palette;
    } cases[] = {{"random, some translucent", randomPalette(rng)}, {"one colour but two", repeated}, {"greys in pairs", grey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KV::NearestColourSearch search(c.palette.data());
        std::vector<QRgb> pixels;
        // Where i is a multiple of 4 the pixel keeps its random alpha; the other three in four are
        // forced opaque.
        for (int i = 0; i < 5000; ++i)
            pixels.push_back(rng() | (i % 4 ? 0xff000000u : 0u));
        // The palette's own colours match exactly, which makes ties certain wherever an entry is
        // repeated.
        for (const RGBA& entry : c.palette)
            pixels.push_back(entry.toArgb());
        for (QRgb pixel : pixels)
            ASSERT_EQ(int(search(pixel)), int(KV::nearestColor(KV::BGRA(pixel), c.palette.data()))) << std::hex << pixel;
    }
}

QImage runs(std::mt19937& rng, QSize size, QImage::Format format)
{
    std::vector<QRgb> drawn(300);
    // RGB32 colours get a zero alpha byte, so that setting it to 0xff later changes the stored
    // bytes but not the colour.
    for (QRgb& colour : drawn)
        colour = format == QImage::Format_RGB32 ? (rng() & 0xffffffu) : rng();
    QImage image(size, format);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width();) {
            const QRgb colour = drawn[rng() % drawn.size()];
            // A run of 1 to 40 pixels stops at the end of the row, so the next row starts with a
            // fresh colour.
            for (int run = 1 + int(rng() % 40); run > 0 && x < image.width(); --run)
                line[x++] = colour;
        }
    }
    return image;
}

// The image comes by value and scanLine() detaches it from shared data, so the caller's picture
// keeps its pixels.
QImage changed(QImage image, QPoint at, QRgb colour)
{
    reinterpret_cast<QRgb*>(image.scanLine(at.y()))[at.x()] = colour;
    return image;
}

// Each picture of a sequence maps as adaptImageToPalette maps it alone: unchanged, one pixel
// changed inside an otherwise equal stretch, RGB32 whose ignored alpha byte alone changed, a
// cut out of a larger picture, another size and a format mapped whole.
TEST(SequenceMapper, MapsEachPictureAsAdaptImageToPaletteDoes)
{
    std::mt19937 rng(3);
    const std::vector<RGBA> palette = randomPalette(rng);
    const QImage first = runs(rng, QSize(77, 40), QImage::Format_RGB32);
    const QImage larger = runs(rng, QSize(120, 60), QImage::Format_RGB32);
    // This view starts at row 5, column 9 (four bytes a pixel) and steps by the 480-byte rows of
    // the larger picture, not by 77 * 4 = 308. QImage does not copy such a buffer, so the larger
    // picture must outlive the view.
    const QImage cut(larger.constScanLine(5) + 4 * 9, 77, 40, larger.bytesPerLine(), QImage::Format_RGB32);
    QImage opaqueAlpha = first;
    for (int y = 0; y < opaqueAlpha.height(); ++y)
        for (int x = 0; x < opaqueAlpha.width(); ++x)
            reinterpret_cast<QRgb*>(opaqueAlpha.scanLine(y))[x] |= 0xff000000u;
    const QImage clear = runs(rng, QSize(77, 40), QImage::Format_ARGB32);
    const struct
    {
        const char* name;
        // The order matters, since each picture is mapped against the one above it. Going back to
        // the first picture with another pixel changed, for example, makes rows 20 and 39 both
        // differ from the step before.
        QImage picture;
    } sequence[] = {
        {"the first", first},
        {"the same again", first},
        {"one pixel changed mid-row", changed(first, QPoint(37, 20), 0x123456u)},
        {"that pixel back, another changed", changed(first, QPoint(70, 39), 0xabcdefu)},
        {"only the alpha bytes changed", opaqueAlpha},
        {"a cut of a larger picture", cut},
        {"a changed cut", changed(cut.copy(), QPoint(0, 0), 0x00ff00u)},
        {"another size", larger},
        {"with alpha", clear},
        {"with alpha, one pixel changed", changed(clear, QPoint(15, 3), 0x80ff0000u)},
        {"premultiplied", clear.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"with alpha after a whole mapping", clear},
    };
    KV::SequenceMapper mapper(palette.data());
    ASSERT_TRUE(mapper.maps(palette.data()));
    // The first step has no predecessor, so it passes a null pointer and a null image.
    const QImage* previous = nullptr;
    QImage previousIndices;
    for (const auto& step : sequence) {
        SCOPED_TRACE(step.name);
        // adaptImageToPalette converts its argument in place, so it works on a copy and the mapper
        // still gets the untouched picture.
        QImage expected = step.picture;
        KV::adaptImageToPalette(expected, palette.data());
        const QImage mapped = mapper.map(step.picture, previous, previousIndices);
        EXPECT_EQ(mapped, expected);
        // The pointer stays valid for the next step because step is a reference into the array; a
        // loop variable held by value would be gone by then. Picture and indices must move on
        // together, as they describe the same step.
        previous = &step.picture;
        previousIndices = mapped;
    }
    std::vector<RGBA> other = palette;
    // A single flipped bit in the last entry is enough to make it a different palette.
    other[255].red ^= 1;
    EXPECT_FALSE(mapper.maps(other.data()));
}

} // namespace
