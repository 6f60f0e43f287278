/*
 * Feeds sizes, wheel turns and mouse events to a renderer and checks the zoom, the canvas
 * position, the mapping from widget to canvas and the cached picture. Where a fixture test needs
 * another size, zoom or set of visible views, it sets them first, since the expected numbers
 * follow from these. The last test builds its own palette, layers and off-screen target and saves
 * the painted picture.
 */
#include "imageeditor/rendererfixture.h"

#include "support/kvtest.h"

#include "kv/render/offscreenrenderwidget.h"

#include <QPainter>

#include <vector>

TEST_F(RendererFixture, WheelNotchesMultiplyAndDivideTheZoom)
{
    struct Case { double from; std::vector<int> deltas; double expected; };
    // A notch is 120, and the zoom is multiplied or divided by one plus the notches: 2 with 240
    // gives 2 * 3 = 6, and 3 with -240 gives 3 / 3 = 1. What is short of a notch carries over
    // between cases, so their order matters: 40 + 40 leaves zoom 2, and the next case's 40
    // completes 120 and gives 4.
    const std::vector<Case> cases = {
        {2, {120}, 4}, {2, {-120}, 1}, {2, {240}, 6}, {3, {-240}, 1},
        // Touchpad deltas add up to a notch.
        {2, {40, 40}, 2}, {2, {40}, 4}, {2, {-60, -60}, 1},
    };
    for (const Case& c : cases) {
        canvas().setZoomLevel(c.from);
        for (int delta : c.deltas)
            renderer->mouseWheel(delta);
        EXPECT_DOUBLE_EQ(canvas().zoomLevel(), c.expected) << c.from;
    }
}

TEST_F(RendererFixture, ZoomStepsStopAtTheirLimits)
{
    canvas().setSize(QSize(400, 400), QPoint(), false);
    struct Case { double from; bool add; double expected; };
    // The zoom stays within 0.25 and 32: 31.5 goes up to 32 and stops there, and 0.25 does not go
    // lower.
    const std::vector<Case> cases = {{0.25, true, 0.5}, {31.5, true, 32}, {32, true, 32},
                                     {1, false, 0.5},   {0.25, false, 0.25}, {3, false, 2}};
    for (const Case& c : cases) {
        canvas().setZoomLevel(c.from);
        c.add ? renderer->addZoom() : renderer->subZoom();
        EXPECT_DOUBLE_EQ(canvas().zoomLevel(), c.expected) << c.from << (c.add ? " +" : " -");
    }
}

TEST_F(RendererFixture, ZoomFitTakesTheTighterSide)
{
    canvas().setSize(QSize(100, 50), QPoint(), false);
    renderer->zoomFit();
    EXPECT_DOUBLE_EQ(canvas().zoomLevel(), 6.0);
    EXPECT_EQ(canvas().position(), QPoint(200, 150));
}

TEST_F(RendererFixture, ZoomedPointsRoundToTheNearestPixel)
{
    canvas().setSize(QSize(50, 50), QPoint(), false);
    canvas().setZoomLevel(4);
    // Puts the zoomed rectangle's left edge at 100.
    canvas().setPosition(QPoint(200, 150));
    ASSERT_EQ(renderer->zoomedRect().left(), 100);
    // At zoom 4, x 101 is (101 - 100) / 4 = 0.25 and rounds to 0, while 102 is 0.5 and rounds up
    // to 1.
    EXPECT_EQ(renderer->mapToCanvas(QPoint(101, 200), true).x(), 0);
    EXPECT_EQ(renderer->mapToCanvas(QPoint(102, 200), true).x(), 1);
}

TEST_F(RendererFixture, APressInTheZoomedViewKeepsTheDragThere)
{
    renderer->sizeChanged(800, 300);
    renderer->setVisibility(true, true);
    canvas().setZoomLevel(2);
    use(KV::ImageTool::Pen);
    // Zoomed view from x 400: its canvas rectangle is centred at 200 + 400.
    const QPoint zoomedOrigin = renderer->zoomedRect().topLeft() + QPoint(400, 0);
    press(zoomedOrigin + QPoint(20, 20));
    // Over the actual-size view, where this point would be canvas pixel (40, 10).
    const QPoint over = renderer->actualRect().topLeft() + QPoint(40, 10);
    move(over);
    release(over);
    EXPECT_EQ(pixel(10, 10), 255);
    EXPECT_EQ(pixel(40, 10), 0);
}

TEST_F(RendererFixture, ResizingTheViewCentresTheCanvas)
{
    renderer->sizeChanged(500, 200);
    EXPECT_EQ(canvas().position(), QPoint(250, 100));
    renderer->setVisibility(true, true);
    // With both views shown each gets 250 of the 500 pixels, so the centre moves to x 125.
    renderer->sizeChanged(500, 200);
    EXPECT_EQ(canvas().position(), QPoint(125, 100));
}

TEST_F(RendererFixture, CacheShowsTheLayersOverTheCheckerboard)
{
    palette->table[0].alpha = 0;
    setIndex(layer->image, 0, 0, 200);
    renderer->layerChanged();
    const QImage& cache = renderer->cacheImage();
    ASSERT_EQ(cache.size(), QSize(50, 50));
    EXPECT_EQ(cache.pixel(0, 0), qRgb(200, 200, 200));
    EXPECT_EQ(cache.pixel(1, 0), QColor(Qt::lightGray).rgb());
    EXPECT_EQ(cache.pixel(9, 1), QColor(Qt::white).rgb());
    EXPECT_EQ(cache.pixel(9, 9), QColor(Qt::lightGray).rgb());
    // Unselected pixels are darkened.
    canvas().selection().fromRect(QRect(0, 0, 1, 1));
    renderer->layerChanged();
    EXPECT_NE(renderer->cacheImage().pixel(9, 1), QColor(Qt::white).rgb());

    // Between beginChange() and endChange() the cache keeps the old picture: 200 stays until
    // endChange() brings in the 100. The pixel is inside the selection, so its colour is not
    // darkened.
    renderer->beginChange();
    setIndex(layer->image, 0, 0, 100);
    renderer->layerChanged();
    EXPECT_EQ(renderer->cacheImage().pixel(0, 0), qRgb(200, 200, 200));
    renderer->endChange();
    EXPECT_EQ(renderer->cacheImage().pixel(0, 0), qRgb(100, 100, 100));
}

TEST(ImageRendererPicture, ACanvasWithLayersIsPaintedAndSaved)
{
    // Declared before the target, the palette is destroyed after it, so the pointer given to the
    // renderer stays valid until then.
    auto palette = std::make_unique<TablePalette>();
    for (int i = 0; i < 256; ++i)
        palette->table[i] = KV::RGBA(uchar(i), uchar(255 - i), uchar((i * 7) % 256), i == 0 ? 0 : 255);
    // About half opaque, so the bottom layer shows through the top one where they overlap, at x 24
    // to 39 and y 16 to 39.
    palette->table[20].alpha = 128;
    auto* renderer = new KV::ImageRenderer(palette.get());
    KV::OffScreenRenderWidget target(false, QSize(640, 320));
    target.setRenderer(renderer);
    KV::ImageCanvas& canvas = renderer->canvas();
    canvas.setFormat(KV::ImageCanvas::Indexed, false);
    canvas.setSize(QSize(64, 48), QPoint(), false);
    QImage bottom = indexedImage(64, 48, 0);
    for (int y = 8; y < 40; ++y)
        for (int x = 4; x < 40; ++x)
            setIndex(bottom, x, y, uchar(40 + x));
    QImage top = indexedImage(64, 48, 0);
    for (int y = 16; y < 44; ++y)
        for (int x = 24; x < 60; ++x)
            setIndex(top, x, y, 20);
    canvas.newRasterLayer(bottom, 0);
    renderer->setActiveLayer(canvas.newRasterLayer(top, 0));
    renderer->setCurrentTool(KV::ImageTool::Pen);
    // Columns 48 to 63 stay unselected, so the picture also shows the darkening over part of the
    // top layer.
    canvas.selection().fromRect(QRect(0, 0, 48, 48));
    renderer->layerChanged();
    renderer->setVisibility(true, true);
    canvas.setZoomLevel(4);
    renderer->mouseMoved(QPoint(500, 160), Qt::NoModifier);
    target.update();
    const QImage picture = target.output();
    ASSERT_EQ(picture.size(), QSize(640, 320));
    EXPECT_TRUE(picture.save(KVTest::outputPath(QStringLiteral("imagecanvas.png"))));
    // The canvas shows in both halves over the gradient.
    EXPECT_NE(picture.pixel(320 / 2, 160), picture.pixel(2, 160));
}
