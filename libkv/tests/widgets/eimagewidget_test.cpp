/*
 * Checks how the image widget turns mouse positions into palette indexes through the zoom, and
 * which colours it paints with and without an applied palette. A test image's index is the sum of
 * the pixel's coordinates, so expected picks can be worked out by hand. Presses and moves go in as
 * mouse events and come back through a spy on colorClicked, whose arguments are the index and
 * whether the left button was pressed.
 */
#include "kv/widgets/eimagewidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A w x h indexed image whose pixel (x, y) holds index (x + y) % 256, with a grey table.
QImage indexedImage(int w, int h)
{
    QImage image(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, uint((x + y) % 256));
    return image;
}

// The event claims the left button is held whatever was pressed before, so a drag begun with the
// right button shows that the reported button comes from the press and not from the move.
void move(QWidget& widget, QPoint at)
{
    QMouseEvent event(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

struct Pick
{
    float zoom;
    QPoint press;
    int index;
};

} // namespace

TEST(EImageWidget, SizeFollowsZoomAndPressesPickThePixelBelow)
{
    // A position is divided by the zoom and cut to a whole pixel: 9 / 2 = 4.5 gives 4, so the
    // index is 4 + 4 = 8.
    const Pick cases[] = {
        {0.25f, {10, 10}, 80},  // pixel (40, 40)
        {2.0f, {9, 9}, 8},      // pixel (4, 4)
        {1.0f, {99, 0}, 99},
        {8.0f, {15, 7}, 1},     // pixel (1, 0)
    };
    for (const Pick& c : cases) {
        EImageWidget widget;
        widget.setImage(indexedImage(100, 100));
        widget.setZoom(c.zoom);
        EXPECT_EQ(widget.size(), QSize(int(100 * c.zoom), int(100 * c.zoom))) << c.zoom;
        QSignalSpy picked(&widget, &EImageWidget::colorClicked);
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, c.press);
        // Stops here when nothing was picked, since at(0) on an empty spy is out of range.
        ASSERT_EQ(picked.count(), 1) << c.zoom;
        EXPECT_EQ(picked.at(0).at(0).value<uchar>(), c.index) << c.zoom;
        EXPECT_TRUE(picked.at(0).at(1).toBool());
    }
}

TEST(EImageWidget, DragKeepsThePressButtonAndSkipsPositionsOffTheImage)
{
    EImageWidget widget;
    widget.setImage(indexedImage(10, 10));
    widget.setZoom(2.0f);
    widget.resize(40, 40); // as a scroll area's viewport may leave room beside the image
    QSignalSpy picked(&widget, &EImageWidget::colorClicked);
    QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    move(widget, QPoint(4, 0));
    move(widget, QPoint(25, 0));
    // -1 / 2 truncates to column 0, so the widget has to reject a negative position itself and not
    // just the pixel worked out from it.
    move(widget, QPoint(-1, 3));
    move(widget, QPoint(19, 19));
    // The image covers 20 x 20 of the widget's 40 x 40, so x = 25 and x = -1 pick nothing. The
    // press and the other two moves hit pixels (0, 0), (2, 0) and (9, 9).
    ASSERT_EQ(picked.count(), 3);
    const int expected[] = {0, 2, 18};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(picked.at(i).at(0).value<uchar>(), expected[i]);
        EXPECT_FALSE(picked.at(i).at(1).toBool());
    }
}

TEST(EImageWidget, TrueColourImagesPickNothingAndIgnoreThePalette)
{
    EImageWidget widget;
    KV::RGBA red[256];
    for (KV::RGBA& c : red)
        c = KV::RGBA(255, 0, 0, 255);
    // A palette set before there is an image must not produce one to display.
    widget.setPalette(red);
    EXPECT_TRUE(widget.displayedImage().isNull());

    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(qRgb(1, 2, 3));
    widget.setImage(image);
    QSignalSpy picked(&widget, &EImageWidget::colorClicked);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    move(widget, QPoint(3, 3));
    EXPECT_EQ(picked.count(), 0);
    widget.setPalette(red);
    EXPECT_EQ(widget.grab().toImage().pixel(2, 2), qRgb(1, 2, 3));
}

TEST(EImageWidget, AppliedPaletteIsShownWhileTheImageKeepsItsOwnTable)
{
    EImageWidget widget;
    const QImage source = indexedImage(4, 4);
    widget.setImage(source);
    KV::RGBA colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = KV::RGBA(0, uchar(i), 0, 255);
    widget.setPalette(colours);
    // The palette goes only into the displayed image; image() still returns the source's grey
    // table.
    EXPECT_EQ(widget.image().colorTable(), source.colorTable());
    EXPECT_EQ(widget.displayedImage().color(3), qRgba(0, 3, 0, 255));
    EXPECT_EQ(widget.grab().toImage().pixel(3, 0), qRgb(0, 3, 0));
    QSignalSpy picked(&widget, &EImageWidget::colorClicked);
    // Pixel (2, 1) holds index 2 + 1 = 3, which is reported unchanged although its colour is now
    // another.
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 1));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<uchar>(), 3);
}

TEST(EImageWidget, PartialRepaintDrawsAsTheWholeImageDoes)
{
    // Zoom 3 over 7 pixels: the exposed rectangle cuts image pixels in half.
    EImageWidget widget;
    QImage image = indexedImage(7, 5);
    widget.setImage(image);
    widget.setZoom(3.0f);
    const QImage whole = widget.grab().toImage();
    // The rectangle spans x 4 to 13, while image column 1 covers x 3 to 5 and column 4 covers 12
    // to 14, so both edges cut a pixel.
    const QImage part = widget.grab(QRect(4, 2, 10, 8)).toImage();
    EXPECT_EQ(part, whole.copy(4, 2, 10, 8));
    EXPECT_EQ(whole.pixel(20, 14), image.convertToFormat(QImage::Format_RGB32).pixel(6, 4));
}
