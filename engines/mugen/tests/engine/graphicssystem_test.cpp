// The graphics system's zoom, clip rectangles, mouse positions, bitmaps, the key events it
// hands the input system, and critical errors inside its handlers.
#include "engine/flow/mgamesystem.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/msprite.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mlogger.h"
#include "support/gamefolder.h"
#include "kv/render/offscreenrenderwidget.h"
#include "support/glsupport.h"
#include "support/nullemulator.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Engine::g_sys;
using Engine::MGraphicsSystem;
using Engine::MRect;

// The class-wide state a test changes, put back afterwards.
class GraphicsSystemTest : public testing::Test
{
protected:
    void TearDown() override
    {
        MGraphicsSystem::m_zoomLvl = 1.0f;
        MGraphicsSystem::setResolution(Engine::MSize{0, 0});
        MGraphicsSystem::m_viewScale = Engine::MPointF{0, 0};
        MGraphicsSystem::setBaseClipRect(MRect{});
    }
};

TEST_F(GraphicsSystemTest, WheelZoomsInWholeSteps)
{
    struct Step
    {
        float from;
        int delta;
        float to;
    };
    const Step steps[] = {{1.0f, 120, 2.0f}, {1.5f, 60, 1.0f}, {1.0f, -240, 0.5f}, {1.0f, 1200, 4.0f}, {0.5f, 120, 1.0f}};
    for (const Step& s : steps) {
        MGraphicsSystem::m_zoomLvl = s.from;
        g_sys.mouseWheel(s.delta);
        EXPECT_EQ(g_sys.zoomFactor(), s.to) << s.from << " " << s.delta;
    }
    MGraphicsSystem::m_zoomLvl = 3.8f;
    g_sys.addZoom();
    EXPECT_EQ(g_sys.zoomFactor(), 4.0f);
    MGraphicsSystem::m_zoomLvl = 0.7f;
    g_sys.subZoom();
    EXPECT_EQ(g_sys.zoomFactor(), 0.5f);
}

TEST_F(GraphicsSystemTest, ClipRectangleOrderedLimitedAndMapped)
{
    MGraphicsSystem::setBaseClipRect(MRect{0, 0, 319, 239});
    MGraphicsSystem::setClipRect(MRect{100, 50, 10, 5});
    EXPECT_EQ(MGraphicsSystem::m_clipRect.x1, 10);
    EXPECT_EQ(MGraphicsSystem::m_clipRect.y1, 5);
    EXPECT_EQ(MGraphicsSystem::m_clipRect.x2, 100);
    EXPECT_EQ(MGraphicsSystem::m_clipRect.y2, 50);
    MGraphicsSystem::setClipRect(MRect{-10, -10, 400, 300});
    EXPECT_EQ(MGraphicsSystem::m_clipRect.x2, 319);
    EXPECT_EQ(MGraphicsSystem::m_clipRect.y1, 0);

    MGraphicsSystem::m_viewScale = Engine::MPointF{2, 2};
    MGraphicsSystem::m_viewOffset = Engine::MPointF{10, 0};
    MGraphicsSystem::m_zoomLvl = 1.5f;
    const MRect mapped = MGraphicsSystem::widgetClipRect();
    EXPECT_EQ(mapped.x1, 15);
    EXPECT_EQ(mapped.y1, 0);
    EXPECT_EQ(mapped.x2, 972);
    EXPECT_EQ(mapped.y2, 717);

    MGraphicsSystem::setClipRectScaled(Engine::MRectF{1.2f, 1.5f, 50.4f, 60.6f}, Engine::MPointF{2, 1});
    EXPECT_EQ(MGraphicsSystem::m_clipRect.x1, 2);
    EXPECT_EQ(MGraphicsSystem::m_clipRect.y1, 2);
    EXPECT_EQ(MGraphicsSystem::m_clipRect.x2, 101);
    EXPECT_EQ(MGraphicsSystem::m_clipRect.y2, 61);
}

TEST_F(GraphicsSystemTest, MousePositionInGameUnits)
{
    QSignalSpy spy(&g_sys, &MGraphicsSystem::mousePosChanged);
    MGraphicsSystem::m_zoomLvl = 2.0f;
    g_sys.mouseMoved(QPoint(101, 50), Qt::NoModifier);
    g_sys.mouseMoved(QPoint(-3, 0), Qt::NoModifier);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toPoint(), QPoint(51, 25));
    EXPECT_EQ(spy.at(1).at(0).toPoint(), QPoint(-1, 0));

    // With a game, its horizontal screen offset is left out: 101 / 2 - 10 rounds to 41.
    FlowTest::GameFolder game(FlowTest::configText());
    FlowTest::BlockScope scope(game.path());
    scope.block().screenOffsetX = 10;
    g_sys.mouseMoved(QPoint(101, 50), Qt::NoModifier);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).toPoint(), QPoint(41, 25));
}

TEST_F(GraphicsSystemTest, PainterBitmapsByDepth)
{
    KV::OffScreenRenderWidget target(false, QSize(8, 8));
    target.setRenderer(&g_sys);
    ASSERT_EQ(MGraphicsSystem::m_renderMode, MGraphicsSystem::PainterMode);
    const unsigned char pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Made
    {
        unsigned bpp;
        bool null;
        QImage::Format format;
    };
    const Made made[] = {{5, false, QImage::Format_Indexed8},
                         {8, false, QImage::Format_Indexed8},
                         {16, true, QImage::Format_Invalid},
                         {24, false, QImage::Format_ARGB32_Premultiplied},
                         {32, false, QImage::Format_ARGB32_Premultiplied}};
    for (const Made& m : made) {
        void* bitmap = MGraphicsSystem::createBitmap(Engine::MSize{2, 1}, m.bpp, pixels, 0);
        ASSERT_NE(bitmap, nullptr);
        const auto* image = static_cast<QImage*>(bitmap);
        EXPECT_EQ(image->isNull(), m.null) << m.bpp;
        EXPECT_EQ(image->format(), m.format) << m.bpp;
        if (m.bpp == 24) {
            EXPECT_EQ(image->pixel(1, 0), 0xFF040506u);
        }
        if (m.bpp == 32) {
            EXPECT_EQ(reinterpret_cast<const QRgb*>(image->constScanLine(0))[1], 0x08050607u);
        }
        if (!m.null) {
            EXPECT_EQ(MGraphicsSystem::bitmapWidth(bitmap), 2);
        }
        MGraphicsSystem::destroyBitmap(bitmap);
    }
    MGraphicsSystem::destroyBitmap(nullptr);
    target.setRenderer(nullptr);
}

TEST_F(GraphicsSystemTest, ClearOutsideAFrameChangesNothing)
{
    KV::OffScreenRenderWidget target(false, QSize(4, 4));
    target.setRenderer(&g_sys);
    MGraphicsSystem::clearScreen(Engine::mColor(255, 0, 0));
    target.update();
    EXPECT_EQ(target.output().pixel(1, 1), qRgb(0, 0, 0));
    target.setRenderer(nullptr);
}

// Only the exception signal matters here.
class SignallingEmulator : public KVTest::NullEmulator
{
};

void failingStep()
{
    Engine::criticalError();
}

void failingFrame()
{
    MGraphicsSystem::clearScreen(Engine::mColor(255, 0, 0));
    Engine::criticalError();
}

void greenFrame()
{
    MGraphicsSystem::clearScreen(Engine::mColor(0, 255, 0));
}

int s_resizes = 0;

void countedResize()
{
    ++s_resizes;
}

// What the input system's character callback heard; '!' ends the run.
QString s_typed;

void typed(unsigned short character, int, bool)
{
    if (character == '!')
        Engine::criticalError();
    s_typed += QChar(character);
}

// Critical errors inside the handlers the host widget calls, with the emulator listening.
class HandlerErrors : public GraphicsSystemTest
{
protected:
    void SetUp() override { Engine::g_emulator = &emulator; }
    void TearDown() override
    {
        GraphicsSystemTest::TearDown();
        MGraphicsSystem::s_drawFrame = nullptr;
        MGraphicsSystem::s_resized = nullptr;
        Engine::MInputSystem::setCharCallback(nullptr);
        Engine::g_emulator = nullptr;
        Engine::g_errorCode = 0;
        Engine::g_lastError[0] = 0;
    }

    void expectOneError() const
    {
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Exit with an error.\n"));
    }

    SignallingEmulator emulator;
    QSignalSpy spy{&emulator, &KV::BasicDebugger::exception};
};

TEST(GraphicsSystemKeys, TheViewsKeysReachTheInput)
{
    using Engine::MInputSystem;
    constexpr int UpArrow = 0x01000013;
    // Player 1 plays up with the Up arrow, which the game reads as the built-in W.
    Engine::MPlayerKeys keys[2] = {};
    for (int slot = 1; slot <= 11; ++slot) {
        keys[0].keys[slot - 1] = Engine::c_playerKeys[0][slot];
        keys[1].keys[slot - 1] = Engine::c_playerKeys[1][slot];
    }
    keys[0].keys[0] = UpArrow;
    keys[1].keys[0] = 'I';
    // Before a game system has started, keys go nowhere.
    ASSERT_TRUE(MInputSystem::initKeyboard());
    g_sys.keyPressed(UpArrow, Qt::NoModifier);
    EXPECT_EQ(MInputSystem::consumeKeyboardInput(), 0u);
    MInputSystem::releaseKeyboard();

    FlowTest::RunScope run;
    ASSERT_TRUE(Engine::MGameSystem::initied());
    ASSERT_TRUE(MInputSystem::reInitInput(keys, 2));

    g_sys.keyPressed(UpArrow, Qt::ShiftModifier);
    EXPECT_EQ(MInputSystem::consumeKeyboardInput(), unsigned(UpArrow));
    EXPECT_EQ(Engine::g_keyModStates, unsigned(Qt::ShiftModifier));
    EXPECT_TRUE(MInputSystem::isKeyDown('W'));
    ASSERT_TRUE(MInputSystem::hasInput());
    EXPECT_EQ(MInputSystem::consumeInput(), unsigned('W'));
    g_sys.keyReleased(UpArrow, Qt::NoModifier);
    EXPECT_EQ(MInputSystem::consumeKeyboardInput(), unsigned(UpArrow) | 0x80000000u);
    EXPECT_FALSE(MInputSystem::isKeyDown('W'));
    EXPECT_EQ(MInputSystem::consumeInput(), unsigned('W') + 0x1000);
    // The system's repeats of a held key press nothing.
    g_sys.keyPressed(UpArrow, Qt::NoModifier, true);
    EXPECT_EQ(MInputSystem::consumeKeyboardInput(), 0u);
    EXPECT_FALSE(MInputSystem::isKeyDown('W'));

    // Typed text goes one UTF-16 unit at a time with the key of its event.
    static std::vector<std::pair<unsigned short, int>> heard;
    MInputSystem::setCharCallback([](unsigned short c, int key, bool) { heard.emplace_back(c, key); });
    g_sys.keyString(QStringLiteral("a\u00e9"), Qt::Key_A);
    MInputSystem::setCharCallback(nullptr);
    const std::vector<std::pair<unsigned short, int>> expected = {{'a', Qt::Key_A}, {0xE9, Qt::Key_A}};
    EXPECT_EQ(heard, expected);
    EXPECT_FALSE(MInputSystem::hasInput());
}

// On both renderers; the OpenGL one is left inside native drawing by the failed frame.
TEST_F(HandlerErrors, ACriticalErrorInAPaintReachesTheEmulator)
{
    for (const bool openGL : {false, true}) {
        if (openGL)
            KV_REQUIRE_OPENGL();
        spy.clear();
        KV::OffScreenRenderWidget target(openGL, QSize(4, 4));
        target.setRenderer(&g_sys);
        MGraphicsSystem::setBaseClipRect(MRect{0, 0, 3, 3});
        MGraphicsSystem::s_drawFrame = failingFrame;
        target.update();
        expectOneError();
        EXPECT_EQ(MGraphicsSystem::m_painter, nullptr);
        MGraphicsSystem::s_drawFrame = greenFrame;
        target.update();
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(target.output().pixel(1, 1) & 0xFFFFFF, qRgb(0, 255, 0) & 0xFFFFFF) << openGL;
        target.setRenderer(nullptr);
    }
}

TEST_F(HandlerErrors, ACriticalErrorInAKeyOrResizeHandlerReachesTheEmulator)
{
    FlowTest::RunScope run;
    Engine::MInputSystem::setCharCallback(typed);
    g_sys.keyString(QStringLiteral("a!b"), Qt::Key_A);
    expectOneError();
    // The error ended that run: the rest of its text is not typed, the next text is.
    g_sys.keyString(QStringLiteral("c"), Qt::Key_C);
    EXPECT_EQ(s_typed, QStringLiteral("ac"));

    MGraphicsSystem::s_resized = failingStep;
    g_sys.sizeChanged(8, 6);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(MGraphicsSystem::m_size.width, 8);
    MGraphicsSystem::s_resized = countedResize;
    g_sys.sizeChanged(10, 6);
    EXPECT_EQ(s_resizes, 1);
    EXPECT_EQ(spy.count(), 2);
    s_typed.clear();
}

// The game's frame is drawn once the game has started, while its loop runs and while an
// ended loop counts down; otherwise the painter widget is only cleared.
TEST_F(GraphicsSystemTest, AGameFrameIsDrawnOnlyWhileItsLoopShowsOne)
{
    KV::OffScreenRenderWidget target(false, QSize(4, 4));
    target.setRenderer(&g_sys);
    MGraphicsSystem::setBaseClipRect(MRect{0, 0, 3, 3});
    const auto green = [&] {
        MGraphicsSystem::s_drawFrame = greenFrame;
        target.update();
        return (target.output().pixel(1, 1) & 0xFFFFFF) == 0x00FF00;
    };
    {
        FlowTest::GameFolder game(FlowTest::configText());
        FlowTest::BlockScope scope(game.path());
        scope.block().bindGraphics(true);
        EXPECT_FALSE(green());
        scope.block().bindGraphics(false);
    }
    {
        FlowTest::RunScope run;
        ASSERT_TRUE(Engine::MGameSystem::initied());
        Engine::MCommonLoop& loop = Engine::g_system->loop;
        // No screen's loop has started yet.
        EXPECT_FALSE(green());
        loop.ended = false;
        EXPECT_TRUE(green());
        loop.ended = true;
        loop.endCountdown = 1;
        EXPECT_TRUE(green());
        loop.endCountdown = 0;
        EXPECT_FALSE(green());
    }
    MGraphicsSystem::s_drawFrame = nullptr;
    target.setRenderer(nullptr);
}

} // namespace

namespace {

// A 2 by 2 opaque red true-colour sprite of the render mode at the time it is made.
struct RedSprite
{
    RedSprite()
    {
        const std::uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        sprite.m_width = sprite.m_height = 2;
        sprite.m_depth = 32;
        sprite.m_data = MGraphicsSystem::createBitmap(Engine::MSize{2, 2}, 32, red, 1);
        sprite.m_storage = Engine::MSprite::Bitmap | Engine::MSprite::OwnsData;
    }
    ~RedSprite() { sprite.destroy(); }
    RedSprite(const RedSprite&) = delete;
    RedSprite& operator=(const RedSprite&) = delete;

    Engine::MSprite sprite;
};

const RedSprite* s_red = nullptr;

void redFrame()
{
    MGraphicsSystem::clearScreen(0);
    Engine::MRenderPacket at;
    at.posX = at.posY = 1;
    MGraphicsSystem::drawSprite(&s_red->sprite, nullptr, at);
}

// The sprite's frame on a target of the kind: red at (1, 1) when it was drawn.
bool drawsRed(bool openGL, int* mode)
{
    KV::OffScreenRenderWidget target(openGL, QSize(4, 4));
    target.setRenderer(&g_sys);
    MGraphicsSystem::setResolution(Engine::MSize{4, 4});
    MGraphicsSystem::setBaseClipRect(MRect{0, 0, 3, 3});
    MGraphicsSystem::s_drawFrame = redFrame;
    target.update();
    MGraphicsSystem::s_drawFrame = nullptr;
    *mode = MGraphicsSystem::m_renderMode;
    const QRgb pixel = target.output().pixel(1, 1) & 0xFFFFFF;
    target.setRenderer(nullptr);
    return pixel == 0xFF0000;
}

// Bitmaps are made for one host and drawn on the other: the mode keeps the bitmaps' kind
// (images draw on an OpenGL host's painter; textures draw nothing on a painter host), and
// they are destroyed as what they are. Without texture uploads an OpenGL host draws images.
TEST(GraphicsSystemBitmaps, LiveBitmapsKeepTheirRenderMode)
{
    KV_REQUIRE_OPENGL();
    struct Case
    {
        bool textures;
        bool madeOnOpenGL;
        bool drawnOnOpenGL;
        int mode;
        bool red;
    };
    const Case cases[] = {{true, false, false, MGraphicsSystem::PainterMode, true},
                          {true, false, true, MGraphicsSystem::PainterMode, true},
                          {true, true, true, MGraphicsSystem::OpenGLMode, true},
                          {true, true, false, MGraphicsSystem::OpenGLMode, false},
                          {false, true, true, MGraphicsSystem::PainterMode, true}};
    for (const Case& c : cases) {
        const auto name = [&c] {
            return testing::Message() << (c.textures ? "" : "no uploads, ") << (c.madeOnOpenGL ? "OpenGL" : "painter")
                                      << " to " << (c.drawnOnOpenGL ? "OpenGL" : "painter");
        };
        std::unique_ptr<KVTest::TexturesOn> textures(c.textures ? new KVTest::TexturesOn : nullptr);
        MGraphicsSystem::release();
        // The host the bitmap is made for stays attached while it is made.
        KV::OffScreenRenderWidget maker(c.madeOnOpenGL, QSize(4, 4));
        maker.setRenderer(&g_sys);
        {
            const RedSprite red;
            ASSERT_NE(red.sprite.m_data, nullptr) << name();
            maker.setRenderer(nullptr);
            s_red = &red;
            int mode = -1;
            EXPECT_EQ(drawsRed(c.drawnOnOpenGL, &mode), c.red) << name();
            EXPECT_EQ(mode, c.mode) << name();
            s_red = nullptr;
            // A game released while its textures live keeps their mode for destroying them.
            MGraphicsSystem::release();
            EXPECT_EQ(MGraphicsSystem::m_renderMode,
                      c.mode == MGraphicsSystem::OpenGLMode ? MGraphicsSystem::OpenGLMode : MGraphicsSystem::Released)
                << name();
        }
        EXPECT_EQ(MGraphicsSystem::m_bitmapCount, 0) << name();
        MGraphicsSystem::release();
        EXPECT_EQ(MGraphicsSystem::m_renderMode, MGraphicsSystem::Released) << name();
    }
}

} // namespace
