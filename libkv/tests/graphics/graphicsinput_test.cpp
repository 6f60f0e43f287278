// Input: panning, dragging crosses and sprites, box selection, drawing, sizers and depth
// handles, keys, colour capture and the wheel, with the signals they send.
#include "graphics/graphicstestsupport.h"

#include "kv/graphics/renderelement.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using KV::GraphicsRenderer;
using KVTest::FakeBoxes;

namespace {

// No widget is involved: the tests call the renderer's mouse, key and wheel entry points directly
// and read the outcome from its state, its signals and the box nodes. With the origin at (100,
// 100) and factor 1, a widget pixel minus 100 is the unit it stands for.
class GraphicsInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset puts the origin back to (0, 0), so it has to come before the test's own origin
        // is set.
        KVTest::resetSharedView();
        GraphicsRenderer::setOrigin(QPoint(100, 100));
        renderer.sizeChanged(400, 300);
        // Only the boxes: the crosses would catch the clicks at the origin.
        renderer.setVisibility(false, false, false, true, true, false, false);
    }
    void TearDown() override { KVTest::resetSharedView(); }

    // The whole distance is covered by a single move event, which is why tests using this expect
    // one move signal for one drag. Tests that need several steps send the events themselves.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        renderer.mousePressed(from, Qt::LeftButton, modifiers);
        renderer.mouseMoved(to, modifiers);
        renderer.mouseReleased(to, Qt::LeftButton, modifiers);
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { drag(at, at, modifiers); }
    // Adds to the boxes already in the list and hands the list to the renderer again. A test that
    // wants a fresh set has to clear the list first.
    void showBoxes(std::initializer_list<QRect> corners)
    {
        for (const QRect& r : corners)
            attack.add(r);
        renderer.setContactBoxes(KV::ContactBoxCode::Attack, &attack);
    }

    KVTest::TestRenderer renderer;
    FakeBoxes attack{KV::ContactBoxCode::Attack};
};

// Both corners are inside the rectangle, so corners(0, 0, 9, 9) is 10 units wide and high.
QRect corners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

} // namespace

TEST_F(GraphicsInput, RulerBandPansEvenWithoutRulers)
{
    QSignalSpy cursor(&renderer, &GraphicsRenderer::cursorChanged);
    drag(QPoint(10, 100), QPoint(25, 90));
    // The press at x = 10 lies in the band along the left edge although the ruler flag is off. The
    // origin follows the pointer by (+15, -10), from (100, 100) to (115, 90).
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(115, 90));
    ASSERT_EQ(cursor.count(), 1);
    // The reported position is measured from the origin as it was before the pan: (-75, -10), not
    // the (-90, 0) that the new origin would give.
    EXPECT_EQ(cursor.at(0).at(0).toPoint(), QPoint(25 - 100, 90 - 100));
    // Control pans wherever the press is.
    drag(QPoint(200, 200), QPoint(190, 200), Qt::ControlModifier);
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(105, 90));
}

TEST_F(GraphicsInput, CrossMovesByWholeUnitsAtFactorThree)
{
    renderer.setVisibility(true, false, false, false, false, false, false);
    renderer.setZoomLevel(9);
    ASSERT_FLOAT_EQ(renderer.zoomFactor(), 3.0f);
    // The bits 0x04 and 0x08 are what allow the item to be moved;
    // SpritesScaleAndMoveOnlyWhenAllowed shows a drag without them.
    renderer.setItemPositionMode(GraphicsRenderer::MainCrossItem, 1 | 0x04 | 0x08, 0, 0);
    QSignalSpy moved(&renderer, &GraphicsRenderer::itemMoved);
    QSignalSpy released(&renderer, &GraphicsRenderer::itemReleased);
    renderer.mousePressed(QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
    renderer.mouseMoved(QPoint(104, 100), Qt::NoModifier);
    // Four pixels at factor 3 make one whole unit, and the leftover pixel is kept for the next
    // move instead of being rounded away.
    EXPECT_EQ(renderer.itemPosition(GraphicsRenderer::MainCrossItem, 0), QPointF(1, 0));
    // The last point advanced by 3: two more pixels make the next unit.
    renderer.mouseMoved(QPoint(106, 100), Qt::NoModifier);
    EXPECT_EQ(renderer.itemPosition(GraphicsRenderer::MainCrossItem, 0), QPointF(2, 0));
    renderer.mouseReleased(QPoint(106, 100), Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(0).at(2).toPoint(), QPoint(1, 0));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).value<GraphicsRenderer::ItemType>(), GraphicsRenderer::MainCrossItem);
    // The release reports both units of the drag, not just the last step.
    EXPECT_EQ(released.at(0).at(2).toPoint(), QPoint(2, 0));
}

TEST_F(GraphicsInput, ShiftTogglesAndClicksWalkDownOverlaps)
{
    // Large enough that the selection's handles leave the click points free.
    showBoxes({corners(0, 0, 39, 39), corners(10, 10, 29, 29), corners(60, 0, 69, 9)});
    // The steps build on each other: what a click selects depends on the selection the step before
    // it left. At factor 1 the point (115, 115) is unit (15, 15), inside both box 0 and box 1.
    struct Step
    {
        QPoint at;
        bool shift;
        std::vector<int> selected;
    };
    const Step steps[] = {
        {{115, 115}, false, {1}},    // the top one of the two overlapping
        {{115, 115}, false, {0}},    // the one below
        {{115, 115}, false, {1}},    // wraps to the top
        {{165, 105}, true, {1, 2}},  // Shift adds
        {{115, 115}, true, {2}},     // Shift on a selected box takes it away
        {{300, 250}, false, {}},     // nothing under the point
    };
    for (const Step& step : steps) {
        click(step.at, step.shift ? Qt::ShiftModifier : Qt::NoModifier);
        QList<KV::ContactBoxCode*> expected;
        for (int i : step.selected)
            expected << attack.at(unsigned(i));
        // The lists are compared in order, not as sets. The pointer difference prints the index of
        // the step that failed.
        EXPECT_EQ(renderer.selectedContactBoxes(), expected) << &step - steps;
    }
}

TEST_F(GraphicsInput, DrawingABox)
{
    std::vector<QRect> asked;
    // The signal has a return value: the renderer asks for a box with a given rectangle, and the
    // slot creates it and hands the node back. The last check relies on this, as the selection
    // must hold that very node.
    QObject::connect(&renderer, &GraphicsRenderer::appendContactBox,
                     [&](KV::ContactBoxCode::BoxType type, QRect rect) -> KV::ContactBoxCode* {
                         EXPECT_EQ(type, KV::ContactBoxCode::Attack);
                         asked.push_back(rect);
                         return attack.add(rect);
                     });
    QSignalSpy exits(&renderer, &GraphicsRenderer::contactDrawingExit);
    renderer.setContactBoxes(KV::ContactBoxCode::Attack, &attack);
    renderer.setDrawContactBoxMode(KV::ContactBoxCode::Attack);
    // A click draws nothing.
    click(QPoint(150, 150));
    EXPECT_TRUE(asked.empty());
    drag(QPoint(100, 100), QPoint(120, 110));
    ASSERT_EQ(asked.size(), 1u);
    // The press on the origin is unit (0, 0) and the release is unit (20, 10). Both end points
    // count, so the box is 21 by 11.
    EXPECT_EQ(asked[0], corners(0, 0, 20, 10));
    // Releasing the right button ends drawing mode even without a right press before it. The box
    // drawn last stays selected.
    renderer.mouseReleased(QPoint(120, 110), Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(renderer.clickMode(), GraphicsRenderer::PositioningClick);
    EXPECT_EQ(renderer.selectedContactBoxes(), QList<KV::ContactBoxCode*>{attack.at(0)});
}

TEST_F(GraphicsInput, EverySizerAndDepthHandle)
{
    // Corner handles change two edges and side handles one: pressing (115, 100), the middle of the
    // top edge, moves just the top from 0 to 3. The two depth handles lie 14 pixels off opposite
    // corners, at (143, 86) and (86, 143), and leave the rectangle alone.
    struct Case
    {
        QPoint press; // on the handle, widget pixels
        QRect result;
        KV::BoxDepth depth;
    };
    // The box (0, 0)-(29, 29) hangs at the origin (100, 100); every drag is (+3, +3).
    const Case cases[] = {
        {{100, 100}, corners(3, 3, 29, 29), {0, 0}},   {{115, 100}, corners(0, 3, 29, 29), {0, 0}},
        {{100, 115}, corners(3, 0, 29, 29), {0, 0}},   {{129, 100}, corners(0, 3, 32, 29), {0, 0}},
        {{100, 129}, corners(3, 0, 29, 32), {0, 0}},   {{115, 129}, corners(0, 0, 29, 32), {0, 0}},
        {{129, 129}, corners(0, 0, 32, 32), {0, 0}},   {{129, 115}, corners(0, 0, 32, 29), {0, 0}},
        {{143, 86}, corners(0, 0, 29, 29), {3, 0}},    {{86, 143}, corners(0, 0, 29, 29), {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press.x() * 1000 + c.press.y());
        // The case before has resized its box and showBoxes() only appends, so the list is emptied
        // to start again from (0, 0)-(29, 29).
        attack.clear();
        showBoxes({corners(0, 0, 29, 29)});
        // The handles belong to the selection, so the box has to be selected first. The point is
        // inside the box but off the corner at (100, 100).
        click(QPoint(104, 104));
        ASSERT_EQ(renderer.selectedContactBoxes().size(), 1);
        // Created after the selecting click, so the count covers the handle drag alone.
        QSignalSpy released(&renderer, &GraphicsRenderer::itemReleased);
        drag(c.press, c.press + QPoint(3, 3));
        ASSERT_EQ(released.count(), 1);
        EXPECT_EQ(released.at(0).at(0).value<GraphicsRenderer::ItemType>(), GraphicsRenderer::ContactBoxesItem);
        // Writes the changed geometry into the box nodes. The checks read the nodes, so they have
        // to come after it.
        renderer.updateSelectedBoxes();
        EXPECT_EQ(attack.at(0)->rect(), c.result);
        EXPECT_EQ(attack.at(0)->depth(), c.depth);
    }
}

TEST_F(GraphicsInput, KeysMoveAndRemoveTheSelection)
{
    showBoxes({corners(0, 0, 9, 9)});
    click(QPoint(104, 104));
    QSignalSpy released(&renderer, &GraphicsRenderer::itemReleased);
    renderer.keyPressed(Qt::Key_Right, Qt::NoModifier);
    renderer.keyPressed(Qt::Key_Down, Qt::NoModifier);
    renderer.keyPressed(Qt::Key_Down, Qt::NoModifier);
    // A key press counts as a complete move, so three presses send three release signals.
    EXPECT_EQ(released.count(), 3);
    renderer.updateSelectedBoxes();
    EXPECT_EQ(attack.at(0)->rect(), corners(1, 2, 10, 11));
    renderer.keyPressed(Qt::Key_Delete, Qt::ShiftModifier);
    // FakeBox::remove() just sets a flag, so the node can still be read after the removal.
    EXPECT_FALSE(attack.boxes[0]->removed);
    renderer.keyPressed(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(attack.boxes[0]->removed);
    EXPECT_TRUE(renderer.selectedContactBoxes().isEmpty());
}

TEST_F(GraphicsInput, ColourCapture)
{
    QImage image(4, 4, QImage::Format_Indexed8);
    // An indexed image rejects pixel values beyond its colour table, so the table needs its 256
    // entries before the pixels are written.
    image.setColorCount(256);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, uint(x + 4 * y));
    KVTest::ImageSprite sprite(image);
    KVTest::Provider provider;
    KV::SpriteProvider::Info info;
    info.modeByte = 1;
    info.size = QSizeF(4, 4);
    info.sprite = &sprite;
    provider.infos.push_back(info);
    renderer.setSprites(&provider);
    renderer.setCaptureMode();
    QSignalSpy captured(&renderer, &GraphicsRenderer::colorCaptured);
    renderer.mousePressed(QPoint(102, 101), Qt::LeftButton, Qt::NoModifier);
    renderer.mouseMoved(QPoint(103, 103), Qt::NoModifier);
    renderer.mouseMoved(QPoint(120, 103), Qt::NoModifier);
    renderer.mouseReleased(QPoint(120, 103), Qt::LeftButton, Qt::NoModifier);
    // Press and first move each hit the sprite. The second move, at unit 20, is outside its four
    // columns and sends nothing.
    ASSERT_EQ(captured.count(), 2);
    EXPECT_EQ(captured.at(0).at(0).value<unsigned char>(), 6);
    EXPECT_EQ(captured.at(1).at(0).value<unsigned char>(), 15);
}

TEST_F(GraphicsInput, SpritesScaleAndMoveOnlyWhenAllowed)
{
    KVTest::Provider provider;
    KV::SpriteProvider::Info info;
    info.modeByte = 1;
    info.size = QSizeF(20, 20);
    provider.infos.push_back(info);
    renderer.setSprites(&provider);
    QSignalSpy moved(&renderer, &GraphicsRenderer::itemMoved);
    QSignalSpy scaled(&renderer, &GraphicsRenderer::spriteScaled);
    // Without 0x04 and 0x08 nothing moves: the click goes to the parent, the view.
    provider.infos[0].modeByte = 1 | 0x10;
    drag(QPoint(110, 110), QPoint(120, 120));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(provider.infos[0].position, QPointF(0, 0));
    // The drag before went to the view and shifted the origin, so it is put back for the pixel
    // positions below.
    GraphicsRenderer::setOrigin(QPoint(100, 100));
    provider.infos[0].modeByte = 1 | 0x04 | 0x08;
    drag(QPoint(110, 110), QPoint(115, 110));
    EXPECT_EQ(renderer.selectedSprite(), 0);
    EXPECT_EQ(provider.infos[0].position, QPointF(5, 0));
    ASSERT_EQ(moved.count(), 1);
    // The bottom-right scaler at (124, 119): twice as far from the anchor doubles the scale.
    EXPECT_EQ(renderer.hitTestSpriteScalers(QPoint(124, 119)), int(KV::ScalerBottomRight));
    // After the move the sprite covers units 5 to 24 across and 0 to 19 down, which puts its last
    // pixel at (124, 119).
    drag(QPoint(124, 119), QPoint(144, 139));
    ASSERT_EQ(scaled.count(), 1);
    // The anchor is the origin: 25 pixels to the right edge become 45, 20 to the bottom 40.
    EXPECT_NEAR(scaled.at(0).at(1).toPointF().x(), 1.8, 1e-9);
    EXPECT_NEAR(scaled.at(0).at(1).toPointF().y(), 2.0, 1e-9);
    // Never below a quarter.
    drag(QPoint(144, 139), QPoint(90, 90));
    // The pointer ends 10 pixels beyond the anchor on both axes. The scale stops at the lower
    // limit there instead of turning negative and mirroring the sprite.
    EXPECT_EQ(provider.infos[0].scale, QPointF(0.25, 0.25));
}

TEST_F(GraphicsInput, WheelClampsToNine)
{
    struct Case
    {
        int from;
        int delta;
        int level;
    };
    // A step takes a full 120: 119 gives none and 240 gives two. The last case shows that level 12
    // comes down to 9 even when the wheel adds no step.
    for (const Case& c : {Case{9, 120, 9}, Case{1, -240, 0}, Case{3, 119, 3}, Case{3, 240, 5}, Case{12, 0, 9}}) {
        renderer.setZoomLevel(quint8(c.from));
        renderer.mouseWheel(c.delta);
        EXPECT_EQ(renderer.zoomLevel(), c.level) << c.from << " " << c.delta;
    }
}

TEST_F(GraphicsInput, GuideBands)
{
    renderer.setVisibility(false, false, false, false, false, false, true);
    renderer.setGuideLines(QPoint(10, 20));
    struct Case
    {
        int level;
        QPoint press;
        bool moves;
    };
    // Factor 1: the vertical guide at pixel 110, grabbed from 109 to 111.
    for (const Case& c : {Case{3, {109, 200}, true}, Case{3, {111, 200}, true}, Case{3, {112, 200}, false},
                          Case{0, {102, 200}, true}, Case{0, {104, 200}, false}}) {
        // Every case starts from the same origin, whatever the drag before it moved.
        GraphicsRenderer::setOrigin(QPoint(100, 100));
        renderer.setZoomLevel(quint8(c.level));
        // At factor 0.25 the guide at 12 falls on a whole pixel, 100 + 3 = 103, where 10 would
        // land on 102.5. Pixel 102 grabs it and 104 does not.
        renderer.setGuideLines(QPoint(c.level ? 10 : 12, 20));
        const QPoint before = renderer.guideLines();
        drag(c.press, c.press + QPoint(8, 0));
        EXPECT_EQ(renderer.guideLines() != before, c.moves) << c.press.x();
    }
}
