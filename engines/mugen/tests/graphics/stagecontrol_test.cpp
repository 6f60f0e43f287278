// The stage side of the engine's sprite view: stage defaults, the camera keys and the
// draggable clipping window of the selected sprite.
#include "graphics/mgraphicsrenderer.h"

#include "support/spriterecords.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using StageInfo = MGraphicsRenderer::StageInfo;

TEST(StageInfoDefaults, EachFlagLoadsItsFieldOnly)
{
    StageInfo info;
    // The return value is the set of flags that were loaded, here all five that were asked for.
    EXPECT_EQ(info.loadDefaults(StageInfo::BoundLeft | StageInfo::BoundRight | StageInfo::BoundHigh
                                | StageInfo::BoundLow | StageInfo::LocalSize),
              uint(1 | 2 | 4 | 8 | 256));
    EXPECT_EQ(info.boundLeft, -75);
    EXPECT_EQ(info.boundRight, 75);
    EXPECT_EQ(info.boundHigh, -25);
    EXPECT_EQ(info.boundLow, 0);
    EXPECT_EQ(info.localSize, QSize(320, 240));

    StageInfo untouched;
    untouched.startX = 7;
    untouched.xScale = 3;
    untouched.loadDefaults(StageInfo::BoundLeft);
    // Fields outside the passed flags keep what they held, even where it differs from their
    // default.
    EXPECT_EQ(untouched.startX, 7);
    EXPECT_EQ(untouched.xScale, 3);
    // The size of a fresh StageInfo, which stands for no local size.
    EXPECT_EQ(untouched.localSize, QSize(-1, -1));

    EXPECT_EQ(StageInfo::defaultValue(StageInfo::XScale).type(), QVariant::Double);
    EXPECT_EQ(StageInfo::defaultValue(StageInfo::HighResolution), QVariant(false));
    // Two flags together name no single field, so there is no default to return.
    EXPECT_FALSE(StageInfo::defaultValue(StageInfo::Value(StageInfo::BoundLeft | StageInfo::BoundRight)).isValid());
}

struct CameraCase
{
    const char* name;
    bool stageMode;
    Qt::KeyboardModifiers modifiers;
    int key;
    QPointF from;
    QPointF expected;
};

// Up raises y and Down lowers it. The key's step is added first and the result clamped after: from
// -145 a step of 10 gives -155, which ends at -75 × 2 = -150, and from y 20 a step up gives 30,
// which ends at 25.
TEST(CameraKeys, StepBoundsAndModifiers)
{
    // Bounds: x in [-75, 75] × 2, y in [-(0) × 1, 25 × 1] with boundHigh -25, boundLow 0.
    const CameraCase cases[] = {
        {"Alt steps 10", true, Qt::AltModifier, Qt::Key_Left, {0, 0}, {-10, 0}},
        {"Shift steps 2", true, Qt::ShiftModifier, Qt::Key_Right, {0, 0}, {2, 0}},
        {"no modifier steps 1", true, Qt::NoModifier, Qt::Key_Up, {0, 0}, {0, 1}},
        {"down lowers y", true, Qt::NoModifier, Qt::Key_Down, {0, 10}, {0, 9}},
        {"Alt and Shift step 1", true, Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Left, {0, 0}, {-1, 0}},
        {"Control is ignored", true, Qt::ControlModifier, Qt::Key_Left, {0, 0}, {0, 0}},
        {"outside stage mode nothing moves", false, Qt::AltModifier, Qt::Key_Left, {0, 0}, {0, 0}},
        {"left bound times x scale", true, Qt::AltModifier, Qt::Key_Left, {-145, 0}, {-150, 0}},
        {"right bound times x scale", true, Qt::AltModifier, Qt::Key_Right, {148, 0}, {150, 0}},
        {"upper y bound", true, Qt::AltModifier, Qt::Key_Up, {0, 20}, {0, 25}},
        {"lower y bound", true, Qt::AltModifier, Qt::Key_Down, {0, 5}, {0, 0}},
    };
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new renderer for each case, so no camera position carries over.
        MGraphicsRenderer renderer;
        renderer.stageMode = c.stageMode;
        renderer.stageInfo.loadDefaults(StageInfo::BoundLeft | StageInfo::BoundRight | StageInfo::BoundHigh
                                        | StageInfo::BoundLow);
        renderer.stageInfo.xScale = 2;
        renderer.camera = c.from;
        renderer.keyPressed(c.key, c.modifiers);
        EXPECT_EQ(renderer.camera, c.expected);
    }
}

TEST(CameraKeys, CrossingBoundsEndAtTheLaterClamp)
{
    MGraphicsRenderer renderer;
    renderer.stageMode = true;
    renderer.stageInfo.boundLeft = 50;
    renderer.stageInfo.boundRight = 10;
    renderer.stageInfo.boundHigh = -5;
    renderer.stageInfo.boundLow = -20;
    // The key moves x, but y is clamped as well, so one press shows the order on both axes.
    renderer.keyPressed(Qt::Key_Left, Qt::NoModifier);
    // x: raised to 50, then lowered to 10; y: lowered to 5, then raised to 20.
    EXPECT_EQ(renderer.camera, QPointF(10, 20));
    renderer.stageInfo.startX = 3;
    renderer.stageInfo.startY = -4;
    // Goes to the start position as it is: the bounds set above would have forced (10, 20).
    renderer.resetCamera();
    EXPECT_EQ(renderer.camera, QPointF(3, -4));
}

TEST(WindowEdges, DefaultWindowAndDragging)
{
    KVTest::SpriteRecords records(1);
    KVTest::ResetView reset;
    MGraphicsRenderer renderer;
    renderer.setSprites(&records);
    renderer.stageInfo.localSize = QSize(-1, -1);
    renderer.setSelectedSprite(0);
    // No local size: a window that is not valid, so no edge takes the press.
    EXPECT_TRUE(renderer.screenWindow().isEmpty());

    renderer.stageInfo.localSize = QSize(320, 240);
    renderer.setSelectedSprite(-1);
    EXPECT_EQ(renderer.window, QRectF(0, 0, 0, 0));
    renderer.setSelectedSprite(0);
    // The default window has the local size, centred on x: -320 / 2 = -160, with its top at 0.
    EXPECT_EQ(renderer.window, QRectF(-160, 0, 320, 240));

    records.infos[0].window = QRectF(10, 20, 100, 50);
    // The view takes the window from the record on selection, so the sprite is deselected and
    // selected again after the record was changed.
    renderer.setSelectedSprite(-1);
    renderer.setSelectedSprite(0);
    ASSERT_EQ(renderer.window, QRectF(10, 20, 100, 50));
    KV::GraphicsRenderer::setOrigin(QPoint(200, 100));
    const QRectF onScreen = renderer.screenWindow();
    EXPECT_EQ(onScreen, QRectF(210, 120, 100, 50));

    struct Hit
    {
        QPoint point;
        int edge;
    };
    // Edges are 1 left, 2 top, 3 right, 4 bottom and 0 none. A point may lie 2 pixels off an edge
    // (208 for 210) but not 3 (207). The other coordinate does not matter: (208, 300) is far below
    // the window and still hits the left edge.
    for (const Hit& h : {Hit{{208, 300}, 1}, Hit{{311, 0}, 3}, Hit{{0, 118}, 2}, Hit{{500, 171}, 4},
                         Hit{{250, 140}, 0}, Hit{{207, 140}, 0}})
        EXPECT_EQ(renderer.windowHitTest(h.point, onScreen), h.edge) << h.point.x() << "," << h.point.y();

    QSignalSpy changed(&renderer, &MGraphicsRenderer::windowChanged);
    // The left edge follows the pointer while it stays left of the right edge (310).
    renderer.mousePressed(QPoint(210, 140), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(renderer.dragEdge, 1);
    // Pointer 300 minus origin 200 puts the left edge at 100; the right edge stays at 110, so the
    // width shrinks to 10.
    renderer.mouseMoved(QPoint(300, 140), Qt::NoModifier);
    EXPECT_EQ(renderer.window, QRectF(100, 20, 10, 50));
    // Past the right edge at 310 the move is ignored, and the window keeps its last valid state.
    renderer.mouseMoved(QPoint(400, 140), Qt::NoModifier);
    EXPECT_EQ(renderer.window, QRectF(100, 20, 10, 50));
    EXPECT_EQ(records.infos[0].window, QRectF(100, 20, 10, 50));
    renderer.mouseReleased(QPoint(400, 140), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(renderer.dragEdge, 0);
    // The signal comes once for the whole drag, not for each move.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    // QRect corners are inclusive: 100 to 109 is 10 wide and 20 to 69 is 50 high.
    EXPECT_EQ(changed.at(0).at(1).toRect(), QRect(QPoint(100, 20), QPoint(109, 69)));

    // The bottom edge at zoom 2 moves by half the pointer's way.
    renderer.setZoomLevel(5);
    ASSERT_EQ(renderer.currentZoomFactor(), QPointF(2, 2));
    const QRectF zoomed = renderer.screenWindow();
    // Worked out after the zoom change, which moves the edges on the screen.
    const QPoint bottom(int(zoomed.center().x()), int(zoomed.bottom()));
    renderer.mousePressed(bottom, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(renderer.dragEdge, 4);
    renderer.mouseMoved(bottom + QPoint(0, 9), Qt::NoModifier);
    // 9 pixels at zoom 2 are 4.5 units, so 50 becomes 54.5. The view keeps the fraction, while the
    // record gets the rounded 55.
    EXPECT_EQ(renderer.window.height(), 54.5);
    EXPECT_EQ(records.infos[0].window.height(), 55);
}

} // namespace
