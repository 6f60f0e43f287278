// Graphics renderer state: zoom, positioning, anchors and the contact-box bookkeeping.
#include "graphics/graphicstestsupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using KV::GraphicsRenderer;
using KVTest::FakeBox;
using KVTest::FakeBoxes;

namespace {

// The origin, zoom mode and zoom table are shared by all renderers, so they are reset around each
// test. Level, selection and item positions are checked on a renderer that the test creates
// itself.
class GraphicsState : public ::testing::Test
{
protected:
    void SetUp() override { KVTest::resetSharedView(); }
    void TearDown() override { KVTest::resetSharedView(); }
};

// Builds an info with geometry and mode but no picture, which is enough for tests of position,
// selection and anchoring.
KV::SpriteProvider::Info sprite(quint8 mode, QPointF first, QSizeF size = QSizeF(10, 10))
{
    KV::SpriteProvider::Info info;
    info.modeByte = mode;
    info.position = first;
    info.size = size;
    return info;
}

} // namespace

TEST_F(GraphicsState, ZoomLevels)
{
    struct Case
    {
        bool table;
        int action; // 0 actual, 1 set 200, 2 sub at 0, 3 add at 15
        int level;
        float factor;
    };
    // Factor 1 is level 3 in one table and level 2 in the other. A level of 200 is cut to 15, the
    // last entry, which is 6 or 14 depending on the table. Stepping past either end leaves the
    // level where it is.
    const Case cases[] = {{false, 0, 3, 1}, {true, 0, 2, 1},   {false, 1, 15, 6},
                          {true, 1, 15, 14}, {false, 2, 0, 0.25f}, {false, 3, 15, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        GraphicsRenderer::setZoomTable(c.table);
        KVTest::TestRenderer renderer;
        switch (c.action) {
        case 0: renderer.zoomActual(); break;
        case 1: renderer.setZoomLevel(200); break;
        case 2:
            renderer.setZoomLevel(0);
            renderer.subZoom();
            break;
        default:
            renderer.setZoomLevel(15);
            renderer.addZoom();
        }
        EXPECT_EQ(renderer.zoomLevel(), c.level);
        EXPECT_FLOAT_EQ(renderer.zoomFactor(), c.factor);
        // The zoom scale is untouched here, so the combined factor equals the plain one.
        EXPECT_DOUBLE_EQ(renderer.currentZoomFactor().x(), c.factor);
    }
}

TEST_F(GraphicsState, ZoomKeepsTheCentreSteady)
{
    KVTest::TestRenderer renderer;
    // Zooming around the centre needs the view's size; 400 by 300 puts the centre at (200, 150).
    renderer.sizeChanged(400, 300);
    // Around the origin: the origin stays.
    GraphicsRenderer::setOrigin(QPoint(300, 150));
    renderer.setZoomLevel(5);
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(300, 150));
    // Back to factor 1 while the mode still holds the origin, so the second half starts from (300,
    // 150) again.
    renderer.setZoomLevel(3);
    // Around the centre (200, 150): 100 pixels right at factor 1 become 200 at factor 2.
    GraphicsRenderer::setZoomMode(GraphicsRenderer::ZoomAroundCenter);
    renderer.setZoomLevel(5);
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(400, 150));
    // The same level again changes nothing.
    renderer.setZoomLevel(5);
    // Applying the factor a second time would have pushed the origin on to 200 + 200 * 2 = 600.
    EXPECT_EQ(GraphicsRenderer::origin(), QPoint(400, 150));
    // Zoom scale multiplies the factors.
    renderer.setZoomScale(QPointF(2, 1));
    EXPECT_DOUBLE_EQ(renderer.currentZoomFactor().x(), 4.0);
    EXPECT_DOUBLE_EQ(renderer.currentZoomFactor().y(), 2.0);
}

TEST_F(GraphicsState, ZoomFitWithNothingKeepsTheLevel)
{
    KVTest::TestRenderer renderer;
    renderer.sizeChanged(200, 100);
    renderer.setZoomLevel(0);
    renderer.zoomFit();
    // With no sprites there is no extent to fit, and the level stays at 0 instead of going to some
    // default.
    EXPECT_EQ(renderer.zoomLevel(), 0);
}

TEST_F(GraphicsState, ZoomFitShowsTheSprites)
{
    KVTest::TestRenderer renderer;
    KVTest::Provider provider;
    // The width sets the limit: 200 / 50 = 4, while the height would allow 200 / 40 = 5.
    provider.infos.push_back(sprite(1, QPointF(0, 0), QSizeF(50, 40)));
    renderer.setSprites(&provider);
    renderer.sizeChanged(230, 230);
    renderer.zoomFit();
    // 200 free pixels for 50 wide: factor below 4, the largest of the table is 3.5.
    EXPECT_FLOAT_EQ(renderer.zoomFactor(), 3.5f);
}

TEST_F(GraphicsState, SelectedSprite)
{
    KVTest::TestRenderer renderer;
    KVTest::Provider provider;
    // Sprite 1 alone carries 0x80, the bit that makes a sprite selectable once the behaviour is
    // SelectableSpritesOnly.
    for (int i = 0; i < 3; ++i)
        provider.infos.push_back(sprite(i == 1 ? 0x80 | 1 : 1, QPointF()));
    QSignalSpy selected(&renderer, &GraphicsRenderer::spriteSelected);
    renderer.setSprites(&provider);
    renderer.setSelectedSprite(5);
    EXPECT_EQ(renderer.selectedSprite(), -1);
    renderer.setSelectedSprite(2);
    EXPECT_EQ(renderer.selectedSprite(), 2);
    renderer.setPositioningBehavior(GraphicsRenderer::SelectableSpritesOnly);
    renderer.setSelectedSprite(2);
    // A refused index does not keep the old selection: sprite 2 was selected before, and asking
    // for it again under the stricter rule clears it.
    EXPECT_EQ(renderer.selectedSprite(), -1);
    renderer.setSelectedSprite(1);
    EXPECT_EQ(renderer.selectedSprite(), 1);
    // Setting the provider sends the first signal and the four selection calls the rest: -1, -1,
    // 2, -1, 1. The second -1 shows that the signal is sent even when the index stays the same.
    ASSERT_EQ(selected.count(), 5);
    EXPECT_EQ(selected.at(0).at(0).toInt(), -1);
    EXPECT_EQ(selected.at(1).at(0).toInt(), -1);
    EXPECT_EQ(selected.at(4).at(0).toInt(), 1);
}

TEST_F(GraphicsState, PositionsAndModes)
{
    KVTest::TestRenderer renderer;
    KVTest::Provider provider;
    provider.infos.push_back(sprite(1, QPointF(3, 4)));
    renderer.setSprites(&provider);
    EXPECT_EQ(renderer.indexOfItem(GraphicsRenderer::ContactBoxesItem, nullptr), -1);
    EXPECT_EQ(renderer.indexOfItem(GraphicsRenderer::ExtraCrossItem, nullptr), 2);
    EXPECT_EQ(renderer.indexOfItem(GraphicsRenderer::ProviderSpriteItem, nullptr), 0);
    // The braces matter: with parentheses this would declare a function. The sprite is not in the
    // provider, so the lookup below gives -1, while a null sprite gives the first index.
    KVTest::ImageSprite image{QImage()};
    EXPECT_EQ(renderer.indexOfItem(GraphicsRenderer::ProviderSpriteItem, &image), -1);

    renderer.setItemPosition(GraphicsRenderer::MainCrossItem, QPointF(1, 2), 0, false);
    EXPECT_EQ(renderer.itemPosition(GraphicsRenderer::MainCrossItem, 0), QPointF(1, 2));
    renderer.setItemPosition(GraphicsRenderer::MainCrossItem, QPointF(1 + 1e-13, 2), 0, false);
    EXPECT_EQ(renderer.itemPosition(GraphicsRenderer::MainCrossItem, 0), QPointF(1, 2));
    renderer.setItemPosition(GraphicsRenderer::ProviderSpriteItem, QPointF(7, 8), 0, false);
    // A provider sprite's position is written straight into the provider's info, not kept in the
    // renderer as a cross's is.
    EXPECT_EQ(provider.infos[0].position, QPointF(7, 8));
    // A cross always gets an own position, the boxes never.
    EXPECT_TRUE(renderer.setItemPositionMode(GraphicsRenderer::SecondaryCrossItem, 2, 0, 1));
    EXPECT_TRUE(renderer.setItemPositionMode(GraphicsRenderer::ContactBoxesItem, 0x20 | 2, 1, 0));
}

// A parent chain must never come back to the item: the mode is refused, and a circle a
// provider wrote itself resolves without recursing for ever.
TEST_F(GraphicsState, AnchorCyclesAreRefused)
{
    KVTest::TestRenderer renderer;
    KVTest::Provider provider;
    provider.infos.push_back(sprite(1, QPointF()));
    provider.infos.push_back(sprite(3, QPointF(), QSizeF(4, 4)));
    provider.infos[1].parentIndex = 0;
    renderer.setSprites(&provider);
    // The arguments after the mode are the parent's index and the item's own. Mode 3 hangs the
    // item on a sprite and mode 2 on a cross. The first call anchors sprite 0 to itself, the
    // second to sprite 1, which already hangs on sprite 0.
    EXPECT_FALSE(renderer.setItemPositionMode(GraphicsRenderer::ProviderSpriteItem, 3, 0, 0));
    EXPECT_FALSE(renderer.setItemPositionMode(GraphicsRenderer::ProviderSpriteItem, 3, 1, 0));
    // A refused call leaves the info as it was.
    EXPECT_EQ(provider.infos[0].modeByte, 1);
    EXPECT_TRUE(renderer.setItemPositionMode(GraphicsRenderer::SecondaryCrossItem, 2, 0, 1));
    // The secondary cross now hangs on cross 0, so hanging the main cross on cross 1 would close a
    // ring of two.
    EXPECT_FALSE(renderer.setItemPositionMode(GraphicsRenderer::MainCrossItem, 2, 1, 0));
    EXPECT_FALSE(renderer.setItemPositionMode(GraphicsRenderer::ExtraCrossItem, 2, 2, 2));
    // Sprite 0 on cross 2 on sprite 1 on sprite 0: refused at the last link.
    EXPECT_TRUE(renderer.setItemPositionMode(GraphicsRenderer::ExtraCrossItem, 3, 1, 2));
    EXPECT_FALSE(renderer.setItemPositionMode(GraphicsRenderer::ProviderSpriteItem, 2, 2, 0));

    // Written past the check in setItemPositionMode(), this makes the two sprites each other's
    // parent. The test is that updateSprites() comes back at all.
    provider.infos[0].modeByte = 3;
    provider.infos[0].parentIndex = 1;
    EXPECT_TRUE(renderer.updateSprites());
}

TEST_F(GraphicsState, ContactBoxSelectionFollowsTheNodes)
{
    KVTest::TestRenderer renderer;
    FakeBoxes attack(KV::ContactBoxCode::Attack);
    FakeBoxes collision(KV::ContactBoxCode::Collision);
    attack.add(QRect(QPoint(0, 0), QPoint(9, 9)));
    collision.add(QRect(QPoint(-5, -5), QPoint(4, 4)));
    collision.add(QRect(QPoint(20, 20), QPoint(29, 39)));
    renderer.setContactBoxes(KV::ContactBoxCode::Attack, &attack);
    renderer.setContactBoxes(KV::ContactBoxCode::Collision, &collision);
    EXPECT_EQ(renderer.boxes(KV::ContactBoxCode::Collision), &collision);
    EXPECT_TRUE(renderer.selectedContactBoxes().isEmpty());

    // Select by clicks (origin 0, factor 1): the second collision box.
    GraphicsRenderer::setOrigin(QPoint(40, 40));
    renderer.sizeChanged(200, 200);
    renderer.mousePressed(QPoint(65, 65), Qt::LeftButton, Qt::NoModifier);
    renderer.mouseReleased(QPoint(65, 65), Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(renderer.selectedContactBoxes(), QList<KV::ContactBoxCode*>{collision.at(1)});
    // The rectangle is in widget pixels: unit 20 plus the origin's 40 gives 60, and corners (20,
    // 20) and (29, 39) span 10 by 20.
    EXPECT_EQ(renderer.boxesSelectionRect(), QRect(60, 60, 10, 20));

    // A new frame's lists: attack first clears the selection, an unchanged collision box
    // keeps it.
    renderer.setContactBoxes(KV::ContactBoxCode::Attack, &attack);
    // The selection is read after both lists are set, because the attack call on its own leaves it
    // cleared.
    renderer.setContactBoxes(KV::ContactBoxCode::Collision, &collision);
    EXPECT_EQ(renderer.selectedContactBoxes(), QList<KV::ContactBoxCode*>{collision.at(1)});
    renderer.setContactBoxes(KV::ContactBoxCode::Attack, nullptr);
    renderer.setContactBoxes(KV::ContactBoxCode::Collision, &collision);
    EXPECT_EQ(renderer.selectedContactBoxes(), QList<KV::ContactBoxCode*>{collision.at(1)});

    // Moved and written back; a refused depth comes back.
    renderer.moveSelectedContactBoxes(QPoint(2, -3));
    auto* moved = collision.boxes[1].get();
    // The node will refuse the depth, yet the moved rectangle must still be written: (20 + 2, 20 -
    // 3) is (22, 17).
    moved->acceptDepth = false;
    renderer.updateSelectedBoxes();
    EXPECT_EQ(moved->rect(), QRect(QPoint(22, 17), QPoint(31, 36)));
    EXPECT_EQ(moved->rectWrites, 1);
    renderer.updateSelectedBoxes();
    // A second update with nothing changed writes nothing, so an edit is not repeated on the node.
    EXPECT_EQ(moved->rectWrites, 1);

    renderer.removeSelectedContactBoxes();
    EXPECT_TRUE(moved->removed);
    // The unselected box in the same list must stay untouched.
    EXPECT_FALSE(collision.boxes[0]->removed);
    EXPECT_TRUE(renderer.selectedContactBoxes().isEmpty());
}
