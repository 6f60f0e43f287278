#include "imageeditor/indexedimage.h"
#include "imageeditor/tablepalette.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagepainter.h"
#include "kv/imageeditor/rasterlayer.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct CanvasFixture : testing::Test
{
    explicit CanvasFixture(KV::ImageCanvas::Format format = KV::ImageCanvas::Indexed, QSize size = {40, 40})
        : canvas(&palette)
    {
        canvas.setFormat(format, false);
        canvas.setSize(size, QPoint(), false);
    }

    KV::ImageLayer* layer(unsigned int row = 0)
    {
        KV::ImageLayer* found = canvas.layers().at(row);
        if (!found)
            ADD_FAILURE() << "no layer at row " << row;
        return found;
    }

    TablePalette palette;
    KV::ImageCanvas canvas;
};

} // namespace

TEST_F(CanvasFixture, PushedStepsChangeNothingAndUndoRestores)
{
    KV::ImageLayer* top = canvas.newRasterLayer(QImage(), 0);
    top->setOpacity(0.5, true);
    top->setName(QStringLiteral("ink"), true);
    EXPECT_EQ(top->opacity, 0.5);
    canvas.undoStack().undo();
    EXPECT_EQ(top->name, QString());
    canvas.undoStack().undo();
    EXPECT_EQ(top->opacity, 1.0);
    canvas.undoStack().redo();
    EXPECT_EQ(top->opacity, 0.5);
}

TEST_F(CanvasFixture, LayerListStepsPutLayersBack)
{
    KV::ImageLayer* a = canvas.newRasterLayer(QImage(), 0);
    KV::ImageLayer* b = canvas.newRasterLayer(QImage(), 1);
    KV::ImageLayer* c = canvas.newRasterLayer(QImage(), 2);
    ASSERT_EQ(canvas.layers().count(), 3u);
    canvas.undoStack().undo();
    EXPECT_EQ(canvas.layers().count(), 2u);
    EXPECT_FALSE(canvas.layers().contains(c));
    canvas.undoStack().redo();
    EXPECT_EQ(canvas.layers().at(2), c);

    canvas.setActiveLayer(b);
    canvas.layers().remove(b, true);
    EXPECT_EQ(canvas.activeLayer(), nullptr);
    canvas.undoStack().undo();
    // A deleted layer comes back on top.
    EXPECT_EQ(canvas.layers().at(0), b);
    EXPECT_EQ(canvas.layers().at(1), a);
    EXPECT_EQ(b->index(), 0);
}

TEST_F(CanvasFixture, RemoveAllClearsTheHistoryOfAListWithLayers)
{
    canvas.layers().removeAll();
    canvas.newRasterLayer(QImage(), 0)->setOpacity(0.3, true);
    const int steps = canvas.undoStack().count();
    EXPECT_EQ(steps, 2);
    KV::ImageCanvas other(&palette);
    other.undoStack().push(new QUndoCommand());
    other.layers().removeAll();
    EXPECT_EQ(other.undoStack().count(), 1);
    canvas.layers().removeAll();
    EXPECT_EQ(canvas.undoStack().count(), 0);
    EXPECT_EQ(canvas.layers().count(), 0u);
}

TEST_F(CanvasFixture, CheckStateOfTheSameValueRedrawsWithoutChange)
{
    canvas.newRasterLayer(QImage(), 0);
    QSignalSpy redraws(&canvas, &KV::ImageCanvas::layerChanged);
    QSignalSpy changes(&canvas.layers(), &KV::ImageLayers::changed);
    const QModelIndex row = canvas.layers().index(0);
    EXPECT_EQ(canvas.layers().data(row, Qt::CheckStateRole).toInt(), 2);
    EXPECT_TRUE(canvas.layers().setData(row, 2, Qt::CheckStateRole));
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(canvas.layers().setData(row, 0, Qt::CheckStateRole));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(layer()->visible);
    EXPECT_FALSE(canvas.layers().setData(QModelIndex(), 2, Qt::CheckStateRole));
    EXPECT_FALSE(canvas.layers().setData(row, 2, Qt::ToolTipRole));
}

TEST_F(CanvasFixture, SetSizePlacesEveryLayer)
{
    canvas.setSize(QSize(4, 4), QPoint(), false);
    QImage image = indexedImage(4, 4, 5);
    canvas.newRasterLayer(image, 0);
    palette.back = 1;
    canvas.setSize(QSize(8, 6), QPoint(-70000, 0), true);
    const QImage& centred = layer()->image;
    EXPECT_EQ(centred.size(), QSize(8, 6));
    EXPECT_EQ(centred.pixelIndex(1, 0), 1);
    EXPECT_EQ(centred.pixelIndex(2, 1), 5);
    EXPECT_EQ(centred.pixelIndex(5, 4), 5);
    EXPECT_EQ(centred.pixelIndex(6, 5), 1);
    canvas.undoStack().undo();
    EXPECT_EQ(canvas.size(), QSize(4, 4));
    EXPECT_EQ(layer()->image.size(), QSize(4, 4));

    setIndex(image, 0, 2, 9);
    layer()->setImage(image);
    canvas.setSize(QSize(6, 6), QPoint(3, -2), true);
    EXPECT_EQ(layer()->image.pixelIndex(3, 0), 9);
    EXPECT_EQ(layer()->image.pixelIndex(2, 0), 1);
    EXPECT_EQ(layer()->image.pixelIndex(3, 2), 1);
    EXPECT_TRUE(canvas.selection().clipQuery(5, 5));
}

TEST_F(CanvasFixture, ZoomKeepsTheSmallerSideAtFiftyAndTheFactorAtThirtyTwo)
{
    struct Case { QSize size; double asked; double expected; };
    const std::vector<Case> cases = {
        {{10, 4}, 2, 12.5},
        {{1000, 1000}, 40, 32},
        {{100, 100}, 3, 3},
        {{4, 10}, 1, 12.5},
        {{0, 0}, 2, 2},
        {{0, 0}, 64, 32},
    };
    for (const Case& c : cases) {
        canvas.setSize(c.size, QPoint(), false);
        canvas.setZoomLevel(c.asked);
        EXPECT_DOUBLE_EQ(canvas.zoomLevel(), c.expected) << c.size.width() << "x" << c.size.height();
        EXPECT_TRUE(std::isfinite(canvas.zoomLevel()));
    }
}

TEST_F(CanvasFixture, CropTrimsToTheContentOfTheLayersThatHaveSome)
{
    QImage image = indexedImage(40, 40);
    for (int y = 7; y <= 30; ++y)
        for (int x = 5; x <= 20; ++x)
            setIndex(image, x, y, 3);
    palette.table[0].alpha = 0;
    canvas.newRasterLayer(image, 0);
    EXPECT_EQ(canvas.crop(), QPoint(-5, -7));
    EXPECT_EQ(canvas.size(), QSize(16, 24));
    EXPECT_EQ(layer()->image.pixelIndex(0, 0), 3);
    canvas.undoStack().undo();
    EXPECT_EQ(canvas.size(), QSize(40, 40));

    // An empty layer above does not block the trim.
    canvas.newRasterLayer(QImage(), 0);
    EXPECT_EQ(canvas.crop(), QPoint(-5, -7));
    EXPECT_EQ(canvas.size(), QSize(16, 24));
}

TEST_F(CanvasFixture, CropOfEmptyLayersLeavesTheCanvas)
{
    palette.table[0].alpha = 0;
    EXPECT_EQ(canvas.crop(), QPoint(0, 0));
    canvas.newRasterLayer(QImage(), 0);
    canvas.newRasterLayer(QImage(), 0);
    const int steps = canvas.undoStack().count();
    EXPECT_EQ(canvas.crop(), QPoint(0, 0));
    EXPECT_EQ(canvas.size(), QSize(40, 40));
    EXPECT_EQ(canvas.undoStack().count(), steps);
    canvas.setZoomLevel(2);
    EXPECT_DOUBLE_EQ(canvas.zoomLevel(), 2.0);
}

TEST_F(CanvasFixture, IndexedMergeCountsEachTranslucentLayerOneHalf)
{
    canvas.setSize(QSize(2, 1), QPoint(), false);
    palette.table[10] = KV::RGBA(200, 200, 200, 255);
    palette.table[20] = KV::RGBA(0, 0, 0, 128);
    palette.table[30] = KV::RGBA(100, 100, 100, 128);
    palette.table[0].alpha = 0;
    // Entries that the combined colours land on.
    palette.table[40] = KV::RGBA(100, 100, 100, 191);
    palette.table[50] = KV::RGBA(75, 75, 75, 159);
    QImage bottom = indexedImage(2, 1, 10);
    QImage middle = indexedImage(2, 1, 0);
    setIndex(middle, 1, 0, 30);
    QImage top = indexedImage(2, 1, 20);
    canvas.newRasterLayer(bottom, 0);
    canvas.newRasterLayer(middle, 0);
    canvas.newRasterLayer(top, 0);
    QString name = QStringLiteral("unchanged");
    layer(2)->name = QStringLiteral("base");
    const QImage merged = canvas.mergeLayers(&name);
    EXPECT_EQ(name, QStringLiteral("base"));
    ASSERT_EQ(merged.format(), QImage::Format_Indexed8);
    // (200,255) then half-way to (0,128): (100,191).
    EXPECT_EQ(merged.pixelIndex(0, 0), 40);
    // (200,255) -> (150,191) by the middle layer -> (75,159) by the top one.
    EXPECT_EQ(merged.pixelIndex(1, 0), 50);

    for (unsigned row = 0; row < 3; ++row)
        layer(row)->visible = false;
    name = QStringLiteral("unchanged");
    const QImage none = canvas.mergeLayers(&name);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    EXPECT_EQ(none.pixelIndex(0, 0), 0);
}

TEST_F(CanvasFixture, FlipMirrorsEveryLayerAsOneStep)
{
    canvas.setSize(QSize(32, 2), QPoint(), false);
    QImage image = indexedImage(32, 2);
    setIndex(image, 10, 0, 4);
    canvas.newRasterLayer(image, 0);
    canvas.newRasterLayer(image, 0);
    const int steps = canvas.undoStack().count();
    canvas.flip(true, false);
    EXPECT_EQ(canvas.undoStack().count(), steps + 1);
    EXPECT_EQ(layer(0)->image.pixelIndex(21, 0), 4);
    EXPECT_EQ(layer(1)->image.pixelIndex(21, 0), 4);
    canvas.undoStack().undo();
    EXPECT_EQ(layer(1)->image.pixelIndex(10, 0), 4);
}

TEST_F(CanvasFixture, FormatChangesConvertLayersAndMakeThePainter)
{
    KV::ImageCanvas fresh(&palette);
    EXPECT_EQ(fresh.painter(), nullptr);
    QSignalSpy formats(&fresh, &KV::ImageCanvas::formatChanged);
    fresh.setFormat(KV::ImageCanvas::RGBA, false);
    fresh.setSize(QSize(2, 2), QPoint(), false);
    fresh.setActiveLayer(fresh.newRasterLayer(QImage(), 0));
    ASSERT_NE(fresh.painter(), nullptr);
    KV::ImagePainter* before = fresh.painter();
    fresh.setFormat(KV::ImageCanvas::RGBA, false);
    EXPECT_EQ(fresh.painter(), before);
    EXPECT_EQ(formats.count(), 2);

    QImage argb(2, 2, QImage::Format_ARGB32);
    argb.fill(palette.color(6));
    fresh.activeLayer()->setImage(argb);
    fresh.setFormat(KV::ImageCanvas::Indexed, true);
    EXPECT_EQ(fresh.activeLayer()->image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(fresh.activeLayer()->image.pixelIndex(1, 1), 6);
    fresh.undoStack().undo();
    EXPECT_EQ(fresh.format(), KV::ImageCanvas::RGBA);
    EXPECT_EQ(fresh.activeLayer()->image.format(), QImage::Format_ARGB32);
}

TEST_F(CanvasFixture, RotateAndResizeChangeTheCanvasSize)
{
    canvas.setSize(QSize(8, 2), QPoint(), false);
    KV::ImageLayer* a = canvas.newRasterLayer(indexedImage(8, 2, 3), 0);
    canvas.newRasterLayer(indexedImage(8, 2, 4), 1);
    canvas.setActiveLayer(a);
    canvas.rotate(float(M_PI / 2), KV::ResizeNearest);
    EXPECT_EQ(canvas.size().width(), a->image.width());
    EXPECT_LT(canvas.size().width(), 4);
    EXPECT_EQ(layer(1)->image.size(), canvas.size());
    canvas.undoStack().undo();
    EXPECT_EQ(canvas.size(), QSize(8, 2));
    EXPECT_EQ(a->image.size(), QSize(8, 2));

    canvas.resize(QSize(16, 4), KV::ResizeNearest);
    EXPECT_EQ(layer(0)->image.size(), QSize(16, 4));
    EXPECT_EQ(layer(1)->image.pixelIndex(15, 3), 4);
}

TEST(ImageCanvasBadInput, EmptyAndHugeCanvasesStaySound)
{
    TablePalette palette;
    for (const QSize size : {QSize(0, 0), QSize(4096, 4096)}) {
        KV::ImageCanvas canvas(&palette);
        canvas.setFormat(KV::ImageCanvas::Indexed, false);
        canvas.setSize(size, QPoint(), false);
        canvas.setActiveLayer(canvas.newRasterLayer(QImage(), 0));
        canvas.setZoomLevel(2);
        EXPECT_TRUE(std::isfinite(canvas.zoomLevel()));
        KV::ImagePainter* painter = canvas.painter();
        ASSERT_NE(painter, nullptr);
        painter->setWidth(3);
        painter->line(QPoint(-5, -5), QPoint(5000, 4000));
        painter->floodFill(QPoint(0, 0), true);
        EXPECT_EQ(canvas.mergeLayers(nullptr).size(), size);
        canvas.crop();
        canvas.flip(true, true);
        canvas.setFormat(KV::ImageCanvas::RGBA, true);
        EXPECT_EQ(canvas.mergeLayers(nullptr).size(), canvas.size());
    }
}
