/*
 * Exercises painting on small images, where the expected result can be written out pixel by pixel.
 * The fixture ties a painter to a palette, a selection and an image by address, so a test can
 * change the mask or the pixels between strokes and the painter works on the new state. The
 * indices left in the image then show what a stroke, fill or remap did. The last test uses the
 * selection alone.
 */
#include "imageeditor/indexedimage.h"
#include "imageeditor/tablepalette.h"

#include "kv/imageeditor/imageselection.h"
#include "kv/imageeditor/indexpainter.h"
#include "kv/imageeditor/rgbapainter.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using PointSet = QSet<QPair<int, int>>;

// The pixels of an indexed image that differ from 0.
PointSet written(const QImage& image)
{
    PointSet set;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelIndex(x, y) != 0)
                set.insert({x, y});
    return set;
}

// The painter comes after the palette and selection it points to, so both outlive it. Giving the
// selection the image's size selects every pixel, and colour 7 differs from the cleared 0, so
// written() can see each stroke.
struct PainterFixture : testing::Test
{
    PainterFixture() : painter(&palette, &selection)
    {
        image = indexedImage(10, 10);
        selection.setSize(image.size());
        painter.setImage(&image);
        painter.setColor(7);
    }

    TablePalette palette;
    KV::ImageSelection selection;
    QImage image;
    IndexPainter painter;
};

struct StampCase
{
    int width;
    QPoint from;
    QPoint to;
    PointSet expected;
};

} // namespace

TEST_F(PainterFixture, StampsSquaresAndBresenhamLines)
{
    // A stamp grows right and down from its point: width 3 at (5, 5) covers 5 to 7 both ways, and
    // at (-1, -1) just 0 and 1 remain. The width 2 line to (12, 8) keeps columns 8 and 9.
    const std::vector<StampCase> cases = {
        {3, {5, 5}, {5, 5}, {{5, 5}, {6, 5}, {7, 5}, {5, 6}, {6, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7}}},
        // Clipped to the image: no write before row or column 0.
        {3, {-1, -1}, {-1, -1}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {1, {0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {1, {0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {1, {4, 4}, {4, 4}, {{4, 4}}},
        {2, {8, 8}, {12, 8}, {{8, 8}, {9, 8}, {8, 9}, {9, 9}}},
    };
    for (const StampCase& c : cases) {
        image.fill(0);
        painter.setWidth(c.width);
        if (c.from == c.to)
            painter.point(c.from);
        else
            painter.line(c.from, c.to);
        EXPECT_EQ(written(image), c.expected) << "width " << c.width << " from " << c.from.x() << "," << c.from.y();
    }
}

TEST_F(PainterFixture, SelectionLimitsPaintingWhileQueriesAreOn)
{
    selection.fromRect(QRect(0, 0, 5, 10));
    painter.line(QPoint(0, 3), QPoint(9, 3));
    // Columns 0 to 4 are selected, so half of the ten-pixel line lands; with queries off the mask
    // is ignored.
    EXPECT_EQ(written(image).size(), 5);
    image.fill(0);
    selection.enableQueries(false);
    painter.line(QPoint(0, 3), QPoint(9, 3));
    EXPECT_EQ(written(image).size(), 10);
}

TEST_F(PainterFixture, MaskOfAnotherSizeNeverWritesOutsideTheImage)
{
    // The mask now accepts points up to 39, so the image bounds must stop the writes. A width 8
    // stamp at (6, 6) spans 6 to 13 and so still reaches (9, 9).
    selection.setSize(QSize(40, 40));
    painter.setWidth(8);
    painter.line(QPoint(6, 6), QPoint(30, 30));
    painter.floodFill(QPoint(25, 25), true);
    EXPECT_EQ(image.size(), QSize(10, 10));
    EXPECT_EQ(image.pixelIndex(9, 9), 7);
}

TEST_F(PainterFixture, FloodFillIsExactAndFourConnected)
{
    // A diagonal wall of 1s: the fill from the top left stays above it.
    for (int i = 0; i < 10; ++i)
        setIndex(image, i, i, 1);
    painter.floodFill(QPoint(9, 0), true);
    int filled = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            filled += image.pixelIndex(x, y) == 7;
    // The pixels right of the wall number 9 + 8 + ... + 1 = 45; a fill that also went through
    // diagonal neighbours would cross the wall and take more.
    EXPECT_EQ(filled, 45);
    EXPECT_EQ(image.pixelIndex(0, 9), 0);

    // Filling the painter's own colour changes nothing; a seed outside changes nothing.
    const QImage before = image.copy();
    painter.floodFill(QPoint(9, 0), true);
    painter.floodFill(QPoint(-1, 4), true);
    painter.floodFill(QPoint(3, 10), false);
    EXPECT_EQ(image, before);

    // Not contiguous: every 0 inside the selection.
    selection.fromRect(QRect(0, 5, 10, 5));
    painter.setColor(9);
    painter.floodFill(QPoint(0, 9), false);
    int nines = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            nines += image.pixelIndex(x, y) == 9;
    // Row y has y zeros left of the wall, so rows 5 to 9 give 5 + 6 + 7 + 8 + 9 = 35.
    EXPECT_EQ(nines, 35);
    EXPECT_EQ(image.pixelIndex(0, 1), 0);
}

TEST_F(PainterFixture, RemapChangesOnlyItsSources)
{
    for (int x = 0; x < 10; ++x)
        setIndex(image, x, 0, x % 2 ? 3 : 4);
    // With a remap set, the stroke writes 9 where it finds 3 and leaves the 4s, so the brush
    // colour 7 appears nowhere.
    painter.setRemap(3, 9);
    painter.setWidth(1);
    painter.line(QPoint(0, 0), QPoint(9, 0));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(image.pixelIndex(x, 0), x % 2 ? 9 : 4);
    painter.clearRemap();

    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(4, 3, 3, 255)); // nearest index 3
    argb.setPixel(1, 0, palette.color(4));
    RGBAPainter rgba(&palette, &selection);
    rgba.setImage(&argb);
    rgba.setColor(200);
    rgba.setRemap(3, 9);
    rgba.line(QPoint(0, 0), QPoint(1, 0));
    EXPECT_EQ(argb.pixel(0, 0), palette.color(9));
    EXPECT_EQ(argb.pixel(1, 0), palette.color(4));
}

TEST(ImageSelection, SizesFiltersAndRects)
{
    KV::ImageSelection selection;
    EXPECT_FALSE(selection.clipQuery(0, 0));
    selection.setSize(QSize(4, 3));
    EXPECT_TRUE(selection.clipQuery(3, 2));
    EXPECT_FALSE(selection.clipQuery(4, 2));
    selection.fromRect(QRect(1, 1, 10, 10));
    EXPECT_FALSE(selection.clipQuery(0, 0));
    EXPECT_TRUE(selection.clipQuery(3, 2));

    const QImage other = indexedImage(5, 5, 8);
    EXPECT_EQ(selection.filter(other, true, 1), other);
    const QImage filtered = selection.filter(indexedImage(4, 3, 8), true, 1);
    EXPECT_EQ(filtered.pixelIndex(0, 0), 1);
    EXPECT_EQ(filtered.pixelIndex(1, 1), 8);
    // With false the roles swap: the fill 1 replaces the selected pixels and the rest keep 8.
    const QImage hole = selection.filter(indexedImage(4, 3, 8), false, 1);
    EXPECT_EQ(hole.pixelIndex(0, 0), 8);
    EXPECT_EQ(hole.pixelIndex(1, 1), 1);

    // Setting the size selects everything again, even when the size is the one it already has.
    selection.setSize(QSize(4, 3));
    EXPECT_TRUE(selection.clipQuery(0, 0));
    selection.setSize(QSize(0, 0));
    EXPECT_FALSE(selection.clipQuery(0, 0));
}
