/*
 * Checks the image routines on small images, most of whose results can be worked out by hand:
 * nearest palette entry, adapting to a palette, cropping, rotating and resizing. Helpers build a
 * source image, the routine returns a new image or changes its argument in place, and then single
 * pixels or the whole set of colours are compared. Apart from one random palette, palettes start
 * as opaque greys with grey i at entry i, so an index in a result can be read as a grey level.
 */
#include "kv/image/imageprocessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace {

using KV::RGBA;

// Pixels are given row by row and there must be w * h of them. They are written through scanLine
// because setPixel refuses an index beyond the colour table, which some tests need.
QImage indexed(int w, int h, const std::vector<uchar>& pixels, const QVector<QRgb>& table)
{
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = pixels[std::size_t(y * w + x)];
    return image;
}

QImage filled(int w, int h, QImage::Format format, QRgb colour)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

struct Palette
{
    RGBA colours[256];
    Palette()
    {
        for (int i = 0; i < 256; ++i)
            colours[i] = RGBA(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255);
    }
};

std::set<QRgb> colours(const QImage& image)
{
    std::set<QRgb> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            found.insert(image.pixel(x, y));
    return found;
}

} // namespace

TEST(ImageProcessing, NearestColorWeighsColourByAlpha)
{
    Palette p;
    // Entries 7 and 9 are the only ones with alpha 0. For a fully transparent pixel the colour
    // does not count, so they tie although neither is near white, and the lower index wins.
    p.colours[7] = RGBA(200, 0, 0, 0);
    p.colours[9] = RGBA(0, 0, 0, 0);
    EXPECT_EQ(KV::nearestColor(KV::BGRA(0x00ffffffu), p.colours), 7);
    EXPECT_EQ(KV::nearestColor(KV::BGRA(0xff0a0a0au), p.colours), 10);
    // Barely visible: the colour distance is scaled down and alpha dominates, so the
    // transparent near-red wins over the opaque exact red.
    p.colours[0] = RGBA(255, 0, 0, 255);
    // With alpha 10 the pixel is 10 away from entry 7 in alpha and 55 in red; entry 0 matches in
    // colour but is 245 away in alpha.
    EXPECT_EQ(KV::nearestColor(KV::BGRA(0x0aff0000u), p.colours), 7);
}

TEST(ImageProcessing, Convert8To32UsesTheColourTable)
{
    QImage image = indexed(3, 1, {0, 1, 5}, {0x11223344u, 0xff00ff00u});
    const QImage out = KV::convert8To32(image);
    ASSERT_EQ(out.format(), QImage::Format_ARGB32);
    EXPECT_EQ(out.pixel(0, 0), 0x11223344u);
    EXPECT_EQ(out.pixel(1, 0), 0xff00ff00u);
    EXPECT_EQ(out.pixel(2, 0), 0u);
}

TEST(ImageProcessing, AdaptImageToPalette)
{
    Palette p;
    // Magenta with alpha 0 equals the opaque magenta pixel below in colour alone, which shows
    // whether alpha takes part in the search.
    p.colours[0] = RGBA(255, 0, 255, 0);

    // Opaque images get an opaque table even where the palette is transparent.
    QImage opaque = filled(2, 2, QImage::Format_RGB32, 0xff202020u);
    opaque.setPixel(1, 1, 0xffff00ffu);
    KV::adaptImageToPalette(opaque, p.colours);
    ASSERT_EQ(opaque.format(), QImage::Format_Indexed8);
    ASSERT_EQ(opaque.colorCount(), 256);
    for (QRgb c : opaque.colorTable())
        EXPECT_EQ(qAlpha(c), 255);
    EXPECT_EQ(opaque.pixelIndex(0, 0), 0x20);
    // The transparent entry is too far from an opaque pixel, however alike in colour.
    EXPECT_NE(opaque.pixelIndex(1, 1), 0);

    // Images with transparency keep the palette's alphas.
    QImage clear = filled(2, 1, QImage::Format_ARGB32, 0x00000000u);
    clear.setPixel(1, 0, 0xff808080u);
    KV::adaptImageToPalette(clear, p.colours);
    EXPECT_EQ(qAlpha(clear.color(0)), 0);
    EXPECT_EQ(clear.pixelIndex(0, 0), 0);
    EXPECT_EQ(clear.pixelIndex(1, 0), 0x80);

    // An indexed source is matched by the colours of its own table, not by its index numbers:
    // index 1 stands for grey 0x40 and becomes index 0x40. Its transparent table entry makes the
    // result keep the palette's alphas.
    QImage source = indexed(2, 1, {0, 1}, {0x00000000u, 0xff404040u});
    KV::adaptImageToPalette(source, p.colours);
    EXPECT_EQ(qAlpha(source.color(0)), 0);
    EXPECT_EQ(source.pixelIndex(1, 0), 0x40);
}

// Remembering recent colours maps every pixel as the search does: colours that return, colours
// that share a slot and push each other out, and alphas that must not be taken as opaque.
TEST(ImageProcessing, RecentColoursMapAsTheSearchDoes)
{
    std::mt19937 rng(5);
    KV::RGBA palette[256];
    for (KV::RGBA& entry : palette)
        entry = RGBA(std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                     std::uint8_t(rng() % 2 ? 255 : rng()));
    struct Case
    {
        const char* name;
        QImage::Format format;
        int colours; // drawn from this many, in runs of up to 6 pixels
    };
    const Case cases[] = {
        {"few colours that come back", QImage::Format_RGB32, 5},
        {"more colours than slots", QImage::Format_RGB32, 5000},
        {"colours apart only in alpha", QImage::Format_ARGB32, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RGB32 colours are forced opaque. The ARGB32 ones take a random alpha over just three
        // colours, 0, 0x102030 and 0x204060, so many of the 700 share their colour bytes and
        // differ in alpha alone.
        std::vector<QRgb> drawn(size_t(c.colours));
        for (QRgb& colour : drawn)
            colour = c.format == QImage::Format_RGB32 ? (rng() | 0xff000000u)
                                                      : (rng() << 24 | 0x102030u * (rng() % 3));
        QImage image(211, 97, c.format);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width();) {
                const QRgb colour = drawn[rng() % drawn.size()];
                for (int run = 1 + int(rng() % 6); run > 0 && x < image.width(); --run)
                    line[x++] = colour;
            }
        }
        // Both copies share their pixels until adaptImageToPalette changes them, so the two calls
        // start from the same image and differ only in the memory mode.
        QImage searched = image;
        QImage remembered = image;
        KV::adaptImageToPalette(searched, palette);
        KV::adaptImageToPalette(remembered, palette, KV::ColourMemory::RecentColours);
        EXPECT_EQ(remembered, searched);
    }
}

TEST(ImageProcessing, CropRectangle)
{
    // Indexed without a transparent entry and all pixels alike: nothing to crop.
    QImage same = indexed(3, 3, std::vector<uchar>(9, 2), {0xff000000u, 0xff111111u, 0xff222222u});
    EXPECT_TRUE(KV::cropImageRect(same, 0).isNull());
    EXPECT_FALSE(KV::cropImage(same, nullptr, 0));

    struct Case
    {
        QSize size;
        int margin;
        QRect expected;
    };
    // The content runs from (2, 3) to (10, 12), both corners included. A margin of 5 widens it to
    // (-3, -2) and (15, 17), and the image then limits it: the top left becomes (0, 0), and in the
    // image 14 high the bottom becomes 13.
    const Case cases[] = {
        {{20, 40}, 0, QRect(QPoint(2, 3), QPoint(10, 12))},
        {{20, 40}, 5, QRect(QPoint(0, 0), QPoint(15, 17))},
        {{40, 14}, 5, QRect(QPoint(0, 0), QPoint(15, 13))},
    };
    for (const Case& c : cases) {
        QImage argb = filled(c.size.width(), c.size.height(), QImage::Format_ARGB32, 0x00ffffffu);
        argb.setPixel(2, 3, 0x01000000u);
        argb.setPixel(10, 12, 0xff000000u);
        EXPECT_EQ(KV::cropImageRect(argb, c.margin), c.expected) << c.size.width() << "x" << c.size.height();
    }

    // Indexed with a transparent entry: indexes past the table are content.
    QImage clear = indexed(4, 3, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 9}, {0x00000000u, 0xff010101u});
    EXPECT_EQ(KV::cropImageRect(clear, 0), QRect(QPoint(1, 1), QPoint(3, 2)));

    // 32-bit opaque: the corner's value is the background.
    QImage rgb = filled(5, 5, QImage::Format_RGB32, 0xff336699u);
    rgb.setPixel(3, 1, 0xff000000u);
    QPoint corner;
    ASSERT_TRUE(KV::cropImage(rgb, &corner, 0));
    EXPECT_EQ(corner, QPoint(3, 1));
    EXPECT_EQ(rgb.size(), QSize(1, 1));
    EXPECT_EQ(rgb.pixel(0, 0), 0xff000000u);

    QImage full = filled(3, 3, QImage::Format_ARGB32, 0xff000000u);
    EXPECT_FALSE(KV::cropImage(full, &corner, 0));
    EXPECT_TRUE(KV::cropImageRect(QImage(), 0).isNull());
}

TEST(ImageProcessing, Rotate)
{
    const float pi = 3.14159265f;
    QImage source = filled(10, 10, QImage::Format_RGB32, 0xff000000u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            source.setPixel(x, y, 0xff000000u | uint(y * 10 + x));
    EXPECT_EQ(KV::rotateImage(source, 0.0f, 0xffffffffu), source);

    // At 45 degrees the side grows to 10 * sqrt(2) = 14.14, cut to 14. The corners lie outside the
    // source and take the fill colour, while the middle pixel (7, 7) comes from source (4, 4),
    // number 44.
    const QImage turned = KV::rotateImage(source, pi / 4, 0xffabcdefu);
    ASSERT_EQ(turned.size(), QSize(14, 14));
    EXPECT_EQ(turned.format(), QImage::Format_RGB32);
    EXPECT_EQ(turned.pixel(0, 0), 0xffabcdefu);
    EXPECT_EQ(turned.pixel(7, 7), 0xff000000u | 44u);

    std::vector<uchar> pixels(100);
    // Values 1 to 100 leave 0xff free, so an 0xff in the result is a fill and not a source pixel.
    for (int i = 0; i < 100; ++i)
        pixels[std::size_t(i)] = uchar(1 + i);
    QVector<QRgb> table(256, 0xff000000u);
    // An indexed image takes only the low byte of the fill value: 0x1ff becomes index 0xff.
    const QImage quarter = KV::rotateImage(indexed(10, 10, pixels, table), pi / 2, 0x1ff);
    ASSERT_EQ(quarter.size(), QSize(10, 10));
    ASSERT_EQ(quarter.format(), QImage::Format_Indexed8);
    EXPECT_EQ(quarter.colorCount(), 256);
    std::set<int> seen;
    int fills = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int index = quarter.pixelIndex(x, y);
            if (index == 0xff)
                ++fills;
            else
                EXPECT_TRUE(seen.insert(index).second) << "source pixel used twice";
        }
    }
    EXPECT_GE(fills, 1);
    // A repeated source pixel counts neither as a fill nor as a new member of the set, so the sum
    // reaches 100 only when none was used twice.
    EXPECT_EQ(fills + int(seen.size()), 100);
    EXPECT_EQ(KV::xComp(QPoint(10, 0), pi / 2), 0);
    EXPECT_EQ(KV::yComp(QPoint(10, 0), pi / 2), 10);
}

TEST(ImageProcessing, ResizeNearest)
{
    const QImage source = indexed(2, 2, {1, 2, 3, 4}, QVector<QRgb>(5, 0xff000000u));
    const QImage big = KV::resizeImageNearest(source, QSize(4, 4));
    ASSERT_EQ(big.size(), QSize(4, 4));
    EXPECT_EQ(big.colorCount(), 5);
    // Each source pixel becomes a 2x2 block: at (3, 2) the sum is 1 + 2 + 1 = 4, the lower right
    // source index.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.pixelIndex(x, y), 1 + (y / 2) * 2 + x / 2);
    const QImage small = KV::resizeImageNearest(source, QSize(1, 1));
    ASSERT_EQ(small.size(), QSize(1, 1));
    EXPECT_EQ(small.pixelIndex(0, 0), 1);

    // A large enlargement of a narrow image: the rounded-up step must not read past the row.
    const QImage wide = KV::resizeImageNearest(filled(1, 2, QImage::Format_ARGB32, 0x80102030u), QSize(1000, 3));
    ASSERT_EQ(wide.size(), QSize(1000, 3));
    EXPECT_EQ(colours(wide), std::set<QRgb>{0x80102030u});

    EXPECT_TRUE(KV::resizeImageNearest(source, QSize(0, 4)).isNull());
    EXPECT_TRUE(KV::resizeImageNearest(QImage(), QSize(4, 4)).isNull());
}

TEST(ImageProcessing, ResizeBilinear)
{
    Palette p;
    QImage line(2, 1, QImage::Format_ARGB32);
    line.setPixel(0, 0, 0xff000000u);
    line.setPixel(1, 0, 0x00ffffffu);
    // Output x maps to source x / 2. Pixel 1 lies halfway, so each channel, alpha included,
    // becomes 255 / 2 = 127, with no weighting of colour by alpha. Pixel 3 has no right neighbour
    // to mix with and repeats the last one.
    const QImage out = KV::resizeImageBilinear(line, QSize(4, 1), p.colours);
    ASSERT_EQ(out.format(), QImage::Format_ARGB32);
    EXPECT_EQ(out.pixel(0, 0), 0xff000000u);
    EXPECT_EQ(out.pixel(1, 0), 0x7f7f7f7fu);
    EXPECT_EQ(out.pixel(2, 0), 0x00ffffffu);
    EXPECT_EQ(out.pixel(3, 0), 0x00ffffffu);

    // Indexed images are mixed in the palette's colours and mapped back onto it.
    const QImage grey = KV::resizeImageBilinear(indexed(2, 1, {0, 200}, QVector<QRgb>(256, 0xff000000u)), QSize(4, 1),
                                                p.colours);
    // The source's own table is all black, so index 100, halfway between 0 and 200, shows that
    // this table was not used for mixing.
    ASSERT_EQ(grey.format(), QImage::Format_Indexed8);
    EXPECT_EQ(grey.pixelIndex(0, 0), 0);
    EXPECT_EQ(grey.pixelIndex(1, 0), 100);
    EXPECT_EQ(grey.pixelIndex(2, 0), 200);
}

TEST(ImageProcessing, ResizeDispatch)
{
    Palette p;
    const QImage source = filled(2, 2, QImage::Format_ARGB32, 0xff204080u);
    EXPECT_TRUE(KV::resizeImage(source, QSize(4, 4), p.colours, KV::ImageResizeFilter(6)).isNull());
    // The loop relies on the filter values being consecutive. 7 by 3 is no whole multiple of 2 by
    // 2, so filters that enlarge by fixed factors must still bring the result to the asked size.
    for (int filter = KV::ResizeNearest; filter <= KV::ResizeHQBilinear; ++filter) {
        const QImage out = KV::resizeImage(source, QSize(7, 3), p.colours, KV::ImageResizeFilter(filter));
        EXPECT_EQ(out.size(), QSize(7, 3)) << filter;
        EXPECT_EQ(out.format(), QImage::Format_ARGB32) << filter;
    }
}

TEST(ImageProcessing, Epx)
{
    Palette p;
    // Scale2x rounds the inner corner of an L.
    const QImage l = indexed(3, 3, {0, 0, 1, 0, 1, 1, 1, 1, 1}, QVector<QRgb>(2, 0xff000000u));
    const QImage doubled = KV::resizeImageEPX2<unsigned char>(l);
    ASSERT_EQ(doubled.size(), QSize(6, 6));
    EXPECT_EQ(doubled.pixelIndex(2, 2), 0);
    EXPECT_EQ(doubled.pixelIndex(3, 2), 1);
    EXPECT_EQ(doubled.pixelIndex(2, 3), 1);
    EXPECT_EQ(KV::resizeImage(l, QSize(6, 6), p.colours, KV::ResizeEPXNearest), doubled);

    // Scale3x: the same corner, one pixel of nine.
    const QImage tripled = KV::resizeImage(l, QSize(9, 9), p.colours, KV::ResizeEPXNearest);
    ASSERT_EQ(tripled.size(), QSize(9, 9));
    EXPECT_EQ(tripled.pixelIndex(3, 3), 0);
    EXPECT_EQ(tripled.pixelIndex(4, 3), 1);
    EXPECT_EQ(tripled.pixelIndex(4, 4), 1);

    // Pixel units that do not fit the image: 24-bit pixels go through 32 bits, index bytes
    // take only 8-bit images.
    QImage rgb888 = filled(3, 3, QImage::Format_RGB888, 0xff000000u);
    rgb888.setPixel(1, 1, 0xffffffffu);
    const QImage doubled888 = KV::resizeImageEPX2<unsigned int>(rgb888);
    EXPECT_EQ(doubled888.format(), QImage::Format_RGB888);
    EXPECT_EQ(doubled888.size(), QSize(6, 6));
    EXPECT_EQ(doubled888.pixel(2, 2), 0xffffffffu);
    EXPECT_TRUE(KV::resizeImageEPX2<unsigned char>(rgb888).isNull());

    const QImage half = KV::resizeImage(filled(2, 2, QImage::Format_RGB32, 0xff123456u), QSize(5, 5), p.colours,
                                        KV::ResizeEPXBilinear);
    EXPECT_EQ(half.size(), QSize(5, 5));

    // These sizes lie below, between and beyond the fixed EPX steps; a flat half-transparent image
    // must come through each with colour and alpha unchanged.
    for (QSize size : {QSize(1, 1), QSize(5, 3), QSize(8, 8), QSize(13, 20)}) {
        const QImage out = KV::resizeImageEPX(filled(3, 2, QImage::Format_ARGB32, 0x80654321u), size, p.colours,
                                              KV::ResizeBilinear);
        EXPECT_EQ(out.size(), size);
        EXPECT_EQ(colours(out), std::set<QRgb>{0x80654321u}) << size.width() << "x" << size.height();
    }
}

TEST(ImageProcessing, HqResize)
{
    Palette p;
    p.colours[0] = RGBA(0, 0, 0, 0);
    // hq keeps the 5-6-5 precision of its mixes.
    const QImage flat = filled(3, 2, QImage::Format_ARGB32, 0xff123456u);
    for (int factor : {2, 3, 4}) {
        const QImage out = KV::resizeImageHQxX(flat, QSize(3 * factor, 2 * factor), p.colours, KV::ResizeNearest);
        EXPECT_EQ(out.size(), QSize(3 * factor, 2 * factor));
        EXPECT_EQ(colours(out), std::set<QRgb>{0xff103450u}) << factor;
    }

    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = p.colours[i].toArgb();
    // 0x48 has its low three bits clear, so the reduction leaves this grey exact and it maps back
    // to its own index.
    const QImage source = indexed(2, 2, {0, 0, 0, 0x48}, table);
    const QImage out = KV::resizeImageHQxX(source, QSize(8, 8), p.colours, KV::ResizeNearest);
    ASSERT_EQ(out.format(), QImage::Format_Indexed8);
    EXPECT_EQ(out.pixelIndex(7, 7), 0x48);
    EXPECT_EQ(out.pixelIndex(0, 0), 0);

    // Sizes that cannot be held are refused, not attempted.
    EXPECT_TRUE(KV::resizeImageHQxX(flat, QSize(100000, 100000), p.colours, KV::ResizeNearest).isNull());
    EXPECT_TRUE(KV::resizeImageHQxX(flat, QSize(0, 5), p.colours, KV::ResizeNearest).isNull());
}
