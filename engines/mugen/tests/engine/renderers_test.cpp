// The two renderers: the painter's palette lookup and blends, and one draw list on both
// renderers giving the same pixels. The pictures go to the test output folder.
#include "engine/platform/glrenderer.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mpalette.h"
#include "engine/platform/msprite.h"
#include "engine/platform/msprites.h"
#include "engine/platform/qtrenderer.h"
#include "support/screencapture.h"

#include "kv/render/offscreenrenderwidget.h"
#include "support/glsupport.h"
#include "support/kvtest.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Engine::MGraphicsSystem;
using Engine::mColor;
using Engine::MPalFXInfo;
using Engine::MRect;
using Engine::MRenderPacket;

constexpr int Width = 160;
constexpr int Height = 120;

// The frame a target draws: set while it renders.
std::function<void()> s_frame;

void drawFrame()
{
    s_frame();
}

// Renders one frame of `frame` on a target of the given kind, the game 1:1 on the widget.
QImage renderOn(bool openGL, const std::function<void()>& setUp, const std::function<void()>& frame)
{
    KV::OffScreenRenderWidget target(openGL, QSize(Width, Height));
    target.setRenderer(&Engine::g_sys);
    MGraphicsSystem::setResolution(Engine::MSize{Width, Height});
    MGraphicsSystem::setBaseClipRect(MRect{0, 0, Width - 1, Height - 1});
    setUp();
    s_frame = frame;
    MGraphicsSystem::s_drawFrame = drawFrame;
    target.update();
    MGraphicsSystem::s_drawFrame = nullptr;
    const QImage picture = target.output().convertToFormat(QImage::Format_RGB32);
    target.setRenderer(nullptr);
    return picture;
}

QImage renderOnPainter(const std::function<void()>& frame)
{
    return renderOn(false, [] {}, frame);
}

TEST(QtRendererColours, PaletteEffectOnTheColourTable)
{
    const std::uint32_t colours[3] = {0xFF0000FFu, 0x80000000u | 250u | 60u << 8, 0xFFFFFFFFu};
    MPalFXInfo grey;
    grey.color = 0;
    const QVector<QRgb> table = Engine::QtRenderer::effectColorTable(colours, 3, grey, false);
    ASSERT_EQ(table.size(), 256);
    // Pure red: grey = int(255 * 0.3125) = 79.
    EXPECT_EQ(table[0], qRgba(79, 79, 79, 255));
    EXPECT_EQ(table[3], 0u);
    EXPECT_EQ(table[255], 0u);

    MPalFXInfo add;
    add.addR = 50;
    add.addG = -100;
    const QVector<QRgb> added = Engine::QtRenderer::effectColorTable(colours + 1, 1, add, false);
    // (250 + 50) * 256 > 65279 gives 255; 60 - 100 gives 0; alpha kept.
    EXPECT_EQ(added[0], qRgba(255, 0, 0, 128));
    // With the invert flag the adds are subtracted.
    const QVector<QRgb> inverted = Engine::QtRenderer::effectColorTable(colours + 1, 1, add, true);
    EXPECT_EQ(qRed(inverted[0]), 200);
    EXPECT_EQ(qGreen(inverted[0]), 160);
}

TEST(QtRendererBlends, RectanglesAddAndSubtract)
{
    const QImage picture = renderOnPainter([] {
        MGraphicsSystem::clearScreen(mColor(30, 200, 60));
        MGraphicsSystem::fillRectSub(MRect{2, 2, 11, 11}, mColor(50, 50, 50));
        MGraphicsSystem::fillRectAddAlpha(MRect{30, 10, 20, 2}, mColor(200, 100, 0), 256, 0);
        MGraphicsSystem::fillRectAddAlpha(MRect{40, 2, 49, 11}, mColor(200, 100, 0), 0, 256);
        MGraphicsSystem::drawStrokedRectSub(MRect{60, 2, 69, 11}, mColor(30, 200, 60));
    });
    EXPECT_EQ(picture.pixel(5, 5), qRgb(0, 150, 10));
    EXPECT_EQ(picture.pixel(12, 12), qRgb(30, 200, 60));
    // Given backwards, the additive rectangle covers the same pixels.
    EXPECT_EQ(picture.pixel(20, 2), qRgb(200, 100, 0));
    EXPECT_EQ(picture.pixel(30, 10), qRgb(200, 100, 0));
    EXPECT_EQ(picture.pixel(31, 11), qRgb(30, 200, 60));
    EXPECT_EQ(picture.pixel(45, 5), qRgb(30, 200, 60));
    EXPECT_EQ(picture.pixel(60, 5), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(65, 5), qRgb(30, 200, 60));
}

// A sprite and its palette as bitmaps of the current mode, released with it.
class Sprites
{
public:
    // 32 x 16 indices by default (a width the warp divides exactly): a diagonal pattern over
    // 16 colours with a transparent frame, transparent too outside `shown` when one is given.
    explicit Sprites(int width = 32, int height = 16, QRect shown = QRect())
    {
        std::vector<std::uint8_t> indices(std::size_t(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                indices[std::size_t(y * width + x)] =
                    std::uint8_t((x == 0 || y == 0 || (!shown.isNull() && !shown.contains(x, y)))
                                     ? 0
                                     : 1 + (x / 3 + y / 2) % 15);
        m_indexed = make(indices.data(), width, height, 8);
        std::vector<Engine::MHiColor> colours(256);
        for (int i = 1; i < 256; ++i)
            colours[std::size_t(i)] = Engine::MHiColor{std::uint8_t(i * 16 % 256), std::uint8_t(255 - i * 12),
                                                       std::uint8_t(i * 40 % 256), 255};
        m_palette.m_colorCount = 256;
        m_palette.m_isBitmap = 1;
        m_palette.m_data = MGraphicsSystem::createBitmap(Engine::MSize{256, 1}, 32, colours.data(), 1);
        // 16 x 16 true colour with an alpha ramp, premultiplied.
        std::vector<std::uint8_t> rgba(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* p = &rgba[std::size_t((y * 16 + x) * 4)];
                const unsigned a = y < 8 ? 255u : 128u;
                p[0] = std::uint8_t((x * 16) * a / 255);
                p[1] = std::uint8_t((y * 16) * a / 255);
                p[2] = std::uint8_t(200 * a / 255);
                p[3] = std::uint8_t(a);
            }
        m_trueColor = make(rgba.data(), 16, 16, 32);
    }
    ~Sprites()
    {
        MGraphicsSystem::destroyBitmap(m_indexed.m_data);
        MGraphicsSystem::destroyBitmap(m_trueColor.m_data);
        MGraphicsSystem::destroyBitmap(m_palette.m_data);
    }
    Sprites(const Sprites&) = delete;
    Sprites& operator=(const Sprites&) = delete;

    bool valid() const { return m_indexed.m_data && m_trueColor.m_data && m_palette.m_data; }

    Engine::MSprite m_indexed;
    Engine::MSprite m_trueColor;
    Engine::MPalette m_palette;

private:
    static Engine::MSprite make(const void* pixels, int w, int h, unsigned depth)
    {
        Engine::MSprite s;
        s.m_width = w;
        s.m_height = h;
        s.m_depth = std::uint16_t(depth);
        s.m_axis = Engine::MPoint{w / 2, h};
        s.m_data = MGraphicsSystem::createBitmap(Engine::MSize{w, h}, depth, pixels, depth > 8);
        s.m_storage = s.m_data ? Engine::MSprite::Bitmap | Engine::MSprite::OwnsData : Engine::MSprite::Invalid;
        return s;
    }
};

MRenderPacket at(float x, float y)
{
    MRenderPacket p;
    p.posX = x;
    p.posY = y;
    return p;
}

// The shared list: flips, scales, a clip, rotation, both blends, palette effects with invert,
// true colour, a perspective layer, the primitives and a bitmap font's text.
void drawList(const Sprites& s, const Engine::MFont* font)
{
    MGraphicsSystem::clearScreen(mColor(40, 60, 90));
    MGraphicsSystem::fillRectAddAlpha(MRect{0, 60, 159, 119}, mColor(120, 40, 20), 256, 0);
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, at(20, 20));
    MRenderPacket flipped = at(50, 20);
    flipped.flip = 1;
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, flipped);
    MRenderPacket upside = at(80, 20);
    upside.outerFlip = 2;
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, upside);
    MRenderPacket scaled = at(120, 40);
    scaled.scaleX = 2;
    scaled.outerScaleY = 2;
    // Clipped on three sides: the scissor box counts rows from the bottom.
    MGraphicsSystem::setClipRect(MRect{100, 12, 140, 33});
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, scaled);
    MGraphicsSystem::setClipRect(MRect{0, 0, Width - 1, Height - 1});
    MRenderPacket turned = at(30, 80);
    turned.angleZ = 90;
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, turned);
    MRenderPacket added = at(60, 70);
    added.setBlend(3, 128, 128);
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, added);
    MRenderPacket plus = at(90, 70);
    plus.setBlend(1, 0, 0);
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, plus);
    MRenderPacket minus = at(120, 70);
    minus.setBlend(2, 0, 0);
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, minus);

    // Inverted: drawn plainly with its adds, and additively, which the invert makes subtractive.
    MPalFXInfo inverted;
    inverted.invertAll = true;
    inverted.addG = 30;
    MGraphicsSystem::setPaletteFX(&inverted);
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, at(20, 58));
    MRenderPacket invertedPlus = at(130, 58);
    invertedPlus.setBlend(1, 0, 0);
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, invertedPlus);

    MPalFXInfo grey;
    grey.color = 0;
    grey.addR = 40;
    MGraphicsSystem::setPaletteFX(&grey);
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, at(20, 110));
    MPalFXInfo tint;
    tint.mulG = 128;
    tint.addB = -60;
    MGraphicsSystem::setPaletteFX(&tint);
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, at(50, 110));
    MGraphicsSystem::setPaletteFX(nullptr);

    MGraphicsSystem::drawSprite(&s.m_trueColor, nullptr, at(80, 110));
    MRenderPacket layer = at(110, 118);
    // Half the width at the top: a whole texel a row, where both renderers agree.
    layer.texOffsetTop = 0.5f;
    MGraphicsSystem::drawSprite(&s.m_indexed, &s.m_palette, layer);
    MGraphicsSystem::fillRectSub(MRect{140, 90, 155, 105}, mColor(60, 20, 20));
    MGraphicsSystem::drawStrokedRectAddAlpha(MRect{135, 85, 158, 108}, mColor(0, 200, 0), 256, 128);
    MGraphicsSystem::drawText(Engine::MPointF{100, 8}, Engine::MPointF{1, 1}, font, 0, Engine::MFont::Left,
                              mColor(255, 255, 120), "KORVANE 39");
}

void saveShot(const QImage& image, const char* name)
{
    image.save(KVTest::outputPath(QString::fromLatin1(name)));
}

// The shared list on a target of the given kind, its bitmaps made in the target's mode;
// `mode` receives the render mode the frame drew in.
QImage renderList(bool openGL, int* mode)
{
    std::unique_ptr<Sprites> sprites;
    std::unique_ptr<Engine::MFont, void (*)(Engine::MFont*)> font(nullptr, [](Engine::MFont* f) { f->release(); });
    const QByteArray fontPath = QFile::encodeName(KVTest::fixturePath(QStringLiteral("font/f-4x6.def")));
    const auto make = [&] {
        sprites = std::make_unique<Sprites>();
        font.reset(Engine::MFont::load(fontPath.constData(), 0));
    };
    const auto draw = [&] {
        ASSERT_TRUE(sprites->valid());
        ASSERT_NE(font, nullptr);
        drawList(*sprites, font.get());
        *mode = MGraphicsSystem::m_renderMode;
    };
    return renderOn(openGL, make, draw);
}

// A large indexed sprite drawn frame after frame is drawn from its premultiplied copy, clipped
// to the part that is not transparent: the same pixels as from the indexed image, also once a
// palette effect changes its colours.
TEST(QtRendererCopies, ALargeSpriteDrawsAlikeFromItsCopy)
{
    std::unique_ptr<Sprites> sprites;
    MPalFXInfo tint;
    tint.mulG = 128;
    tint.addB = 60;
    const auto frame = [&](const MPalFXInfo* effect) {
        return renderOn(
            false,
            [&] {
                if (!sprites)
                    sprites = std::make_unique<Sprites>(640, 400, QRect(101, 37, 333, 250));
            },
            [&] {
                ASSERT_TRUE(sprites->valid());
                MGraphicsSystem::clearScreen(mColor(40, 60, 90));
                MGraphicsSystem::setPaletteFX(effect);
                MRenderPacket packet = at(80.5f, 100.25f);
                packet.scaleX = 0.25f;
                packet.scaleY = 0.25f;
                MGraphicsSystem::drawSprite(&sprites->m_indexed, &sprites->m_palette, packet);
                MRenderPacket flipped = at(120.3f, 118.6f);
                flipped.flip = 1;
                flipped.scaleX = 0.55f;
                flipped.scaleY = 0.3f;
                MGraphicsSystem::drawSprite(&sprites->m_indexed, &sprites->m_palette, flipped);
                MGraphicsSystem::setPaletteFX(nullptr);
            });
    };
    const QImage indexed = frame(nullptr);
    frame(nullptr);
    EXPECT_EQ(frame(nullptr), indexed);
    const QImage tinted = frame(&tint);
    EXPECT_NE(tinted, indexed);
    frame(&tint);
    EXPECT_EQ(frame(&tint), tinted);
    saveShot(tinted, "renderers_copy_tinted.png");
}

TEST(Renderers, OneListTheSamePixelsOnBoth)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn textures;
    int mode = -1;
    const QImage painted = renderList(false, &mode);
    const QImage gl = renderList(true, &mode);
    ASSERT_EQ(mode, MGraphicsSystem::OpenGLMode);
    saveShot(painted, "renderers_painter.png");
    saveShot(gl, "renderers_opengl.png");
    EXPECT_EQ(painted.size(), gl.size());
    QImage marks;
    // Blended pixels may differ by 2; none here differs by more than 1.
    EXPECT_EQ(EngineTest::differingPixels(painted, gl, 1, &marks), 0);
    saveShot(marks, "renderers_difference.png");
}

// Bitmaps made for one draw: a single image's colour-array palette, raw pixels kept as they
// are and RLE8 data kept compressed draw on OpenGL as on the painter.
TEST(Renderers, TemporaryBitmapsDrawTheSameOnBoth)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn textures;
    const QByteArray title = QFile::encodeName(KVTest::fixturePath(QStringLiteral("data/3S/title.png")));
    ASSERT_TRUE(Engine::MSprites::initializeSprites(64 * 1024));
    std::uint8_t indices[16 * 8];
    for (int i = 0; i < 16 * 8; ++i)
        indices[i] = std::uint8_t(1 + i % 37);
    std::vector<Engine::MHiColor> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[std::size_t(i)] = Engine::MHiColor{std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 3), 255};
    // Four rows of runs of 16, after the decoded size.
    const std::uint8_t rle[12] = {64, 0, 0, 0, 0x50, 3, 0x50, 60, 0x50, 120, 0x50, 200};
    const auto draw = [&](bool openGL) {
        std::unique_ptr<Engine::MSprites, void (*)(Engine::MSprites*)> set(nullptr,
                                                                            [](Engine::MSprites* s) { s->release(); });
        Engine::MSprite raw;
        Engine::MSprite compressed;
        Engine::MPalette array;
        const auto make = [&] {
            array = Engine::MPalette(colours.data(), 256, Engine::MPalette::CopyColors | Engine::MPalette::KeepColors);
            set.reset(Engine::MSprites::fromFile(title.constData(), nullptr));
            raw = Engine::MSprite(indices, sizeof indices, Engine::MSprite::Raw, Engine::MSize{16, 8}, 8,
                                  Engine::MPoint{}, MRect{0, 0, 16, 8}, Engine::MSprite::CopyData | Engine::MSprite::KeepData);
            compressed = Engine::MSprite(const_cast<std::uint8_t*>(rle), sizeof rle, Engine::MSprite::RLE8,
                                         Engine::MSize{16, 4}, 8, Engine::MPoint{}, MRect{0, 0, 16, 4},
                                         Engine::MSprite::CopyData);
        };
        const auto frame = [&] {
            ASSERT_NE(set, nullptr);
            Engine::MSprite* image = set->m_sprites->itemAt(0);
            ASSERT_TRUE(set->linkToPalette(image, 0, 0));
            const Engine::MPalette* palette = set->remappedPalette(image->m_palette);
            ASSERT_EQ(palette->m_isBitmap, 0);
            MGraphicsSystem::clearScreen(mColor(40, 60, 90));
            MGraphicsSystem::drawSprite(image, palette, at(-20, -10));
            MGraphicsSystem::drawSprite(&raw, &array, at(120, 90));
            MGraphicsSystem::drawSprite(&compressed, &array, at(120, 104));
        };
        const QImage picture = renderOn(openGL, make, frame);
        raw.destroy();
        compressed.destroy();
        array.destroy();
        return picture;
    };
    const QImage painted = draw(false);
    const QImage gl = draw(true);
    Engine::MSprites::releaseSprites();
    saveShot(painted, "temporarybitmaps_painter.png");
    saveShot(gl, "temporarybitmaps_opengl.png");
    QImage marks;
    EXPECT_EQ(EngineTest::differingPixels(painted, gl, 1, &marks), 0);
    saveShot(marks, "temporarybitmaps_difference.png");
    // The raw and decoded rows, not the clear colour.
    EXPECT_NE(painted.pixel(125, 92), qRgb(40, 60, 90));
    EXPECT_NE(painted.pixel(125, 106), qRgb(40, 60, 90));
}

// The OpenGL programs go with the context they were linked in: the next target starts the
// renderer afresh and draws the same, and a process that drew last through OpenGL exits
// cleanly.
TEST(Renderers, TheOpenGLProgramsGoWithTheirContext)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn textures;
    int mode = -1;
    const QImage first = renderList(true, &mode);
    ASSERT_EQ(mode, MGraphicsSystem::OpenGLMode);
    EXPECT_FALSE(MGraphicsSystem::m_rendererInitied);
    EXPECT_EQ(renderList(true, &mode), first);

    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((renderList(true, &mode), std::exit(0)), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
