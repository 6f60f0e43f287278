// Playing and drawing backgrounds: placement, links, controller windows and loops, sine
// motion, layers, clearing, tiling and the parallax warp, through a renderer that records.
#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprite.h"

#include "gameplay/bgsupport.h"
#include "support/screencapture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Engine::MBG;
using Engine::MGraphicsSystem;
using Engine::MRenderPacket;

// Keeps what the recorder keeps and the axis of each sprite drawn.
class AxisRecorder : public EngineTest::RecordingRenderer
{
public:
    // Backgrounds are parsed from short texts, advanced with tick, placed with update and drawn
    // with render into a recorder, so the tests can check exact numbers instead of pixels. tick
    // moves time, controllers and velocities; update turns that state and the camera into screen
    // positions and scales; render issues the packets for one layer. The order matters, since
    // positions read or drawn before update would not reflect the latest ticks. The fixture swaps
    // the recorder into the global graphics system and puts the old renderer back afterwards.
    void drawSprite(const Engine::MSprite* sprite, const Engine::MPalette* palette, const MRenderPacket& packet,
                    const Engine::MPalFXInfo& effect) override
    {
        RecordingRenderer::drawSprite(sprite, palette, packet, effect);
        // The axis is copied at the time of the call because a warp may draw with another axis
        // than the stored one.
        axes.push_back(sprite->m_axis);
    }

    std::vector<Engine::MPoint> axes;
};

// A 320 x 240 game drawn into the recorder.
class BGPlayback : public testing::Test
{
protected:
    // Renderer and painter are global, so the old pointers are kept for TearDown. The recorder
    // takes the sprites, which is why a painter on a 4 x 4 image is enough for a 320 x 240 game.
    void SetUp() override
    {
        m_oldRenderer = MGraphicsSystem::m_renderer;
        m_oldPainter = MGraphicsSystem::m_painter;
        MGraphicsSystem::setResolution(Engine::MSize{320, 240});
        MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, 319, 239});
        MGraphicsSystem::m_renderer = &recorder;
        m_painter.begin(&m_image);
        MGraphicsSystem::m_painter = &m_painter;
    }
    void TearDown() override
    {
        // The global pointers are put back before the painter ends, so they never refer to a
        // finished one.
        MGraphicsSystem::m_painter = m_oldPainter;
        MGraphicsSystem::m_renderer = m_oldRenderer;
        m_painter.end();
        MGraphicsSystem::setResolution(Engine::MSize{0, 0});
        MGraphicsSystem::setBaseClipRect(Engine::MRect{});
    }
    std::unique_ptr<Engine::MBGDef> read(const QByteArray& text)
    {
        // The [BGDef] header is added here, so the tests write only elements and controllers. The
        // sprites are passed as a plain pointer and stay owned by the fixture, which outlives each
        // test's definition.
        BGTest::Parsed parsed = BGTest::parseBackground("[BGDef]\n" + text, m_sprites.get());
        EXPECT_NE(parsed.definition, nullptr) << parsed.log;
        return std::move(parsed.definition);
    }
    // The index is the element's place in the text, looked up in group 0. An index that does not
    // exist must not be passed, as the result is dereferenced at once.
    static MBG& element(Engine::MBGDef& d, int index) { return *d.elements->itemAt(d.elements->find(0, index)); }
    void ticks(Engine::MBGDef& d, int count)
    {
        for (int i = 0; i < count; ++i)
            d.tick();
    }

    AxisRecorder recorder;

private:
    BGTest::SpriteSet m_sprites = BGTest::testSprites();
    QImage m_image{4, 4, QImage::Format_RGB32};
    QPainter m_painter;
    MGraphicsSystem::Renderer* m_oldRenderer = nullptr;
    QPainter* m_oldPainter = nullptr;
};

TEST_F(BGPlayback, VelocityCameraAndLinks)
{
    auto d = read("[BG moving]\ntype = dummy\nstart = 7, 3\nvelocity = 1, 0\ndelta = 1, 1\n"
                  "[BG linked]\ntype = dummy\npositionlink = 1\nstart = 1, 1\nid = 1\n"
                  "[BGCtrl push]\ntype = posadd\nx = 50\nctrlid = 0\n");
    // The controller has no time and acts only on the first tick, so ten ticks give 50 and not
    // 500. The velocity adds another 10.
    ticks(*d, 10);
    // With the camera at 100 and delta 1, the first element lands at 7 + 10 - 100 + 50 = -33. The
    // linked one adds its start of 1 to its parent's place without the 50, giving -82.
    d->update({100, 0}, {0, 0}, 1, {0, 0});
    MBG& moving = element(*d, 0);
    EXPECT_FLOAT_EQ(moving.positionX, 50);
    EXPECT_FLOAT_EQ(moving.screenPos.x, 7 + 10 - 100 + 50);
    EXPECT_FLOAT_EQ(moving.screenPos.y, 3);
    EXPECT_FLOAT_EQ(element(*d, 1).screenPos.x, 7 + 10 - 100 + 1) << "a link does not follow the moved position";
    EXPECT_FLOAT_EQ(element(*d, 1).screenPos.y, 4);
    EXPECT_EQ(d->time, 10u);
}

TEST_F(BGPlayback, ZoomAndScaleDelta)
{
    auto d = read("[BG a]\ntype = dummy\nstart = 20, 10\nzoomdelta = 0.5\nscaledelta = 0.01, 0\n");
    // A zoom of 3 with zoomdelta 0.5 counts as 1 + (3 - 1) * 0.5 = 2. The element is scaled about
    // x 10 and then shifted by 5: (20 - 10) * 2 + 10 + 5 = 35. The scale delta takes 0.01 per
    // pixel of the 20, so the width is 0.8 * 2 = 1.6.
    d->update({0, 0}, {5, 0}, 3, {10, 0});
    const MBG& a = element(*d, 0);
    EXPECT_FLOAT_EQ(a.screenPos.x, (20 - 10) * 2 + 10 + 5);
    EXPECT_FLOAT_EQ(a.scale.x, (1 - 20 * 0.01f) * 2);
    EXPECT_FLOAT_EQ(a.scale.y, 2);
}

TEST_F(BGPlayback, ControllerWindowRepeatsWithItsLoop)
{
    // The three times are first tick, last tick and loop length. Both ends count, so the
    // controller acts on ticks 10 to 20 and again on 40 to 50, eleven times in each round.
    auto d = read("[BG a]\ntype = dummy\n[BGCtrl step]\ntype = posadd\nx = 1\ntime = 10, 20, 30\n");
    std::vector<int> actingTicks;
    for (int t = 0; t < 60; ++t) {
        const float before = element(*d, 0).positionX;
        d->tick();
        if (element(*d, 0).positionX != before)
            actingTicks.push_back(t);
    }
    std::vector<int> expected;
    for (int cycle = 0; cycle < 2; ++cycle)
        for (int t = 10; t <= 20; ++t)
            expected.push_back(cycle * 30 + t);
    EXPECT_EQ(actingTicks, expected);
}

TEST_F(BGPlayback, VelocitiesVisibilityAndSine)
{
    // The sine values are amplitude, period and phase. The last controller sets the period to 0 at
    // time 4, which is the fifth tick.
    auto d = read("[BG a]\ntype = dummy\nid = 1\n[BG b]\ntype = dummy\nid = 2\n"
                  "[BGCtrl v]\ntype = velset\nx = 2\nctrlid = 1\ntime = 0, 100\n"
                  "[BGCtrl w]\ntype = veladd\ny = 1\nctrlid = 1\n"
                  "[BGCtrl s]\ntype = sinx\nvalue = 10, 16, 0\nctrlid = 2\n"
                  "[BGCtrl h]\ntype = visible\nvalue = 0\nctrlid = 2\ntime = 3\n"
                  "[BGCtrl stop]\ntype = sinx\nvalue = 10, 0, 0\nctrlid = 2\ntime = 4\n");
    MBG& a = element(*d, 0);
    MBG& b = element(*d, 1);
    ticks(*d, 1);
    EXPECT_FLOAT_EQ(a.ctrlVelocity.x, 2);
    EXPECT_FLOAT_EQ(a.ctrlVelocity.y, 1) << "VelSet without y leaves it, VelAdd adds";
    EXPECT_FLOAT_EQ(a.positionX, 2);
    EXPECT_FLOAT_EQ(a.totalVelocityX, 2);
    // Four ticks have now run, at times 0 to 3, so the hiding at time 3 has happened and the stop
    // at time 4 has not. The sine offset is 10 * sin(2 pi * 4 / 16) = 10.
    ticks(*d, 3);
    EXPECT_FALSE(b.visible);
    EXPECT_FLOAT_EQ(b.sinTimeX, 4);
    d->update({0, 0}, {0, 0}, 1, {0, 0});
    EXPECT_NEAR(b.screenPos.x, 10, 1e-4) << "a quarter of the period";
    // The fifth tick sets period 0: the counter stays at 4 and the offset falls to 0, with no
    // division by the period.
    ticks(*d, 3);
    EXPECT_FLOAT_EQ(b.sinTimeX, 4) << "period 0 stops the counter";
    d->update({0, 0}, {0, 0}, 1, {0, 0});
    EXPECT_FLOAT_EQ(b.screenPos.x, 0);

    // Rewinding keeps the elements in place, so a and b stay valid. It also clears each
    // controller's own clock, without which windows would resume midway.
    d->reset();
    EXPECT_TRUE(b.visible);
    EXPECT_FLOAT_EQ(a.positionX, 0);
    EXPECT_FLOAT_EQ(a.ctrlVelocity.x, 0);
    EXPECT_FLOAT_EQ(b.sinTimeX, 0);
    EXPECT_EQ(d->time, 0u);
    EXPECT_EQ(d->controllers[0].time, 0);
}

TEST_F(BGPlayback, MotionHeldMovesNothing)
{
    auto d = read("[BG a]\ntype = dummy\n[BGCtrl v]\ntype = velset\nx = 2\n");
    // While held, tick does not advance even the definition's time, so the controller has not
    // acted yet and nothing is skipped.
    d->motionHeld = true;
    ticks(*d, 5);
    EXPECT_EQ(d->time, 0u);
    EXPECT_FLOAT_EQ(element(*d, 0).positionX, 0);
}

TEST_F(BGPlayback, LayersAndClearColour)
{
    auto d = read("[BG back]\ntype = normal\nspriteno = 0,0\n[BG front]\ntype = normal\nspriteno = 0,0\nlayerno = 1\n"
                  "start = 3, 4\n");
    // A negative red turns clearing off. Other values are limited to 255, so 300 clears with full
    // red.
    struct Case
    {
        int red;
        std::vector<Engine::MColor> clears;
    } const cases[] = {{-1, {}}, {300, {Engine::mColor(255, 0, 0)}}, {12, {Engine::mColor(12, 0, 0)}}};
    for (const Case& c : cases) {
        recorder.clears.clear();
        d->bgClearColor[0] = c.red;
        d->reset();
        d->update({0, 0}, {0, 0}, 1, {0, 0});
        d->render(0);
        EXPECT_EQ(recorder.clears, c.clears) << c.red;
    }
    // The three rounds drew the back element once each.
    EXPECT_EQ(recorder.packets.size(), 3u) << "render(0) never draws the front layer";
    recorder.packets.clear();
    d->render(1);
    ASSERT_EQ(recorder.packets.size(), 1u);
    // Stage x 0 is the middle of the screen, so 3 becomes 163, while y is counted from the top.
    EXPECT_FLOAT_EQ(recorder.packets[0].posX, 160 + 3);
    EXPECT_FLOAT_EQ(recorder.packets[0].posY, 4);
    EXPECT_EQ(recorder.packets[0].flags, MRenderPacket::Position | MRenderPacket::InnerScale);
}

TEST_F(BGPlayback, EndlessTilingStartsLeftOfTheScreen)
{
    // Step 100 (the sprite's width, no spacing), axis 0, packet x 250.
    auto d = read("[BG a]\ntype = normal\nspriteno = 0,0\ntile = 1, 0\nstart = 90, 0\n");
    // A zero axis makes the packet position the sprite's left edge: 160 + 90 = 250.
    d->sprites->m_sprites->itemAt(element(*d, 0).spriteIndex)->m_axis = {0, 0};
    d->update({0, 0}, {0, 0}, 1, {0, 0});
    d->render(0);
    std::vector<float> columns;
    for (const MRenderPacket& p : recorder.packets)
        columns.push_back(p.posX);
    // Going back from 250 in steps of 100 gives -150, wholly off the left side. The row ends at
    // 350, beyond the right edge at 319.
    EXPECT_EQ(columns, (std::vector<float>{-150, -50, 50, 150, 250, 350}));
}

TEST_F(BGPlayback, NegativeScaleTilesAsAFlip)
{
    // The negative scale becomes a flip bit with scale 1, so the steps stay positive: 100 + 10
    // across and 50 + 5 down. Three columns by two rows give six packets, drawn row by row, so
    // packet 3 opens the second row.
    auto d = read("[BG a]\ntype = normal\nspriteno = 0,0\ntile = 3, 2\nscalestart = -1, 1\ntilespacing = 10, 5\nstart = -200, 0\n");
    d->update({0, 0}, {0, 0}, 1, {0, 0});
    d->render(0);
    ASSERT_EQ(recorder.packets.size(), 6u);
    EXPECT_EQ(recorder.packets[0].flip & 1, 1);
    EXPECT_FLOAT_EQ(recorder.packets[0].scaleX, 1);
    EXPECT_FLOAT_EQ(recorder.packets[1].posX - recorder.packets[0].posX, 110);
    EXPECT_FLOAT_EQ(recorder.packets[3].posY - recorder.packets[0].posY, 55);
}

TEST_F(BGPlayback, TilingThatCannotEndIsBounded)
{
    // The steps are 100 - 201 = -101 and 100 - 101 = -1, so neither row ever advances to the right
    // edge. A cap on the number of tiles ends the drawing long before the two billion asked for.
    auto d = read("[BG endless]\ntype = normal\nspriteno = 0,0\ntile = 1, 0\ntilespacing = -201, 0\n"
                  "[BG counted]\ntype = normal\nspriteno = 0,0\ntile = 2000000000, 0\ntilespacing = -101, 0\n");
    d->update({0, 0}, {0, 0}, 1, {0, 0});
    d->render(0);
    EXPECT_LE(recorder.packets.size(), 648u + 65536u);
    EXPECT_GT(recorder.packets.size(), 65536u);
}

TEST_F(BGPlayback, ParallaxWarp)
{
    auto d = read("[BG floor]\ntype = parallax\nspriteno = 0,0\nwidth = 100, 300\nstart = 20, 0\ndelta = 1, 1\n"
                  "[BG flat]\ntype = parallax\nspriteno = 0,0\nwidth = 0, 300\n"
                  "[BG low]\ntype = parallax\nspriteno = 2,0\nxscale = 1, 2\n"
                  "[BG thin]\ntype = parallax\nspriteno = 1,0\nwidth = 100, 300\n");
    d->update({0, 0}, {0, 0}, 1, {0, 0});
    d->render(0);
    ASSERT_EQ(recorder.packets.size(), 4u);
    const MRenderPacket& warped = recorder.packets[0];
    // r = 3, h = 50, ay = 5, w = 100: k = 3, position 160 + 20 * (1 + 5 * 2 / 50).
    EXPECT_FLOAT_EQ(warped.topScale, 100.0f / 300);
    // The middle of the 100 wide sprite is 50, which gives an anchor of 50 / 100.
    EXPECT_FLOAT_EQ(warped.topAnchor, 0.5f);
    // The offset of 20 grows by 5 * 2 / 50 = 0.2 of itself at the axis row, so x is 160 + 24 =
    // 184.
    EXPECT_FLOAT_EQ(warped.posX, 160 + 20 * 1.2f);
    EXPECT_FLOAT_EQ(warped.outerScaleX, 3);
    EXPECT_FLOAT_EQ(warped.shearX, 20 * 2.0f / 50 / 3);
    EXPECT_EQ(recorder.axes[0].x, 50) << "centred warp draws about the middle";
    EXPECT_EQ(d->sprites->m_sprites->itemAt(0)->m_axis.x, 10) << "the stored axis stays";
    // The other three elements are drawn without any warp. For the one whose top width is 0 the
    // ratio 300 / 0 has no finite value, so finite positions are checked as well.
    for (size_t i = 1; i < recorder.packets.size(); ++i) {
        const MRenderPacket& p = recorder.packets[i];
        EXPECT_FLOAT_EQ(p.shearX, 0) << i;
        EXPECT_FLOAT_EQ(p.topScale, 1) << i;
        EXPECT_TRUE(std::isfinite(p.posX) && std::isfinite(p.outerScaleX)) << i;
    }
}

TEST_F(BGPlayback, WindowClipsAndIsRestored)
{
    auto d = read("[BG a]\ntype = normal\nspriteno = 0,0\nwindow = 10, 20, 30, 40\n"
                  "[BG b]\ntype = normal\nspriteno = 0,0\nmaskwindow = -10, 20, 30, 40\n");
    // A known clip rectangle is set first, so the check after render can tell that each window was
    // undone.
    MGraphicsSystem::setClipRect(Engine::MRect{0, 0, 319, 239});
    d->update({0, 0}, {0, 0}, 1, {0, 0});
    d->render(0);
    EXPECT_EQ(MGraphicsSystem::m_clipRect.x1, 0);
    EXPECT_EQ(MGraphicsSystem::m_clipRect.x2, 319);
    // A window limits the clip rectangle and does not drop the sprite, so both elements still
    // issue a packet, even with a window that starts left of the screen.
    EXPECT_EQ(recorder.packets.size(), 2u);
}

} // namespace
