// Floor shadows and reflections on the painter renderer.
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mpalette.h"
#include "engine/platform/msprite.h"
#include "engine/platform/msprites.h"
#include "kv/render/offscreenrenderwidget.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Engine::MGraphicsSystem;

std::function<void()> s_shadowFrame;
MGraphicsSystem::ShadowInfo s_stage;

bool stageShadow(MGraphicsSystem::ShadowInfo& shadow)
{
    shadow = s_stage;
    return true;
}

void drawShadowFrame()
{
    s_shadowFrame();
}

// A white 10 x 10 sprite standing on its axis (bottom left) at the ground line, over a floor
// of (200, 100, 50). With an animation state, the sprite is its current one and the shadow
// settings are the stage's.
QImage withShadow(const MGraphicsSystem::ShadowInfo& shadow, float height, const Engine::MPalFXInfo* own,
                  bool throughState = false)
{
    KV::OffScreenRenderWidget target(false, QSize(40, 40));
    target.setRenderer(&Engine::g_sys);
    MGraphicsSystem::setResolution(Engine::MSize{40, 40});
    MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, 39, 39});
    std::vector<std::uint8_t> pixels(100, 1);
    Engine::MSprite sprite(pixels.data(), 100, Engine::MSprite::Raw, Engine::MSize{10, 10}, 8, Engine::MPoint{0, 10},
                           Engine::MRect{0, 0, 10, 10}, 0);
    Engine::MHiColor colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 255}};
    Engine::MPalette palette(colours, 2, Engine::MPalette::CopyColors);
    Engine::MRenderPacket frame;
    frame.posX = 5;
    frame.posY = 20;
    Engine::MSprites* set = Engine::MSprites::create(1, 1, 0);
    set->m_palettes->add(0, 0, palette);
    sprite.m_palette = 0;
    set->m_sprites->add(0, 0, sprite);
    Engine::MAnimationState state(nullptr, set, nullptr);
    state.packet = frame;
    s_stage = shadow;
    s_shadowFrame = [&] {
        MGraphicsSystem::clearScreen(Engine::mColor(200, 100, 50));
        MGraphicsSystem::setPaletteFX(own);
        if (throughState)
            MGraphicsSystem::drawShadow(&state, Engine::MRenderPacket(), height, 0, Engine::MPointF{1, 1});
        else
            MGraphicsSystem::drawShadow(&sprite, &palette, frame, Engine::MRenderPacket(), height, 0,
                                        Engine::MPointF{1, 1}, shadow);
        EXPECT_EQ(MGraphicsSystem::m_userPalFX, nullptr);
    };
    MGraphicsSystem::s_drawFrame = drawShadowFrame;
    target.update();
    MGraphicsSystem::s_drawFrame = nullptr;
    const QImage picture = target.output().convertToFormat(QImage::Format_RGB32);
    target.setRenderer(nullptr);
    // The set holds copies: the sprite and palette are freed once, here.
    set->m_sprites->clear();
    set->m_palettes->clear();
    set->release();
    sprite.destroy();
    palette.destroy();
    return picture;
}

MGraphicsSystem::ShadowInfo floorAt20()
{
    MGraphicsSystem::ShadowInfo shadow;
    shadow.enabled = true;
    shadow.yscale = 1;
    shadow.groundLine = 20;
    return shadow;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1
           && std::abs(qBlue(a) - qBlue(b)) <= 1;
}

TEST(Shadows, IntensityFadeAndReflection)
{
    const QRgb floor = qRgb(200, 100, 50);
    const QRgb halved = qRgb(100, 50, 25);
    MGraphicsSystem::ShadowInfo shadow = floorAt20();
    // Mirrored down from the ground line: rows 20 to 29 hold the shadow.
    EXPECT_EQ(withShadow(shadow, 0, nullptr).pixel(8, 25), halved);
    EXPECT_EQ(withShadow(shadow, 0, nullptr).pixel(8, 15), floor);
    shadow.enabled = false;
    EXPECT_EQ(withShadow(shadow, 0, nullptr).pixel(8, 25), floor);

    shadow = floorAt20();
    shadow.fadeStart = -200;
    shadow.fadeEnd = -80;
    EXPECT_EQ(withShadow(shadow, -250, nullptr).pixel(8, 25), floor);
    // Halfway through the fade: k = 1 - 0.5 * 0.5.
    EXPECT_TRUE(near(withShadow(shadow, -140, nullptr).pixel(8, 25), qRgb(150, 75, 38)));
    EXPECT_EQ(withShadow(shadow, -50, nullptr).pixel(8, 25), halved);

    shadow = floorAt20();
    shadow.intensity = 0;
    shadow.reflectionIntensity = 64;
    // The mirrored sprite below the ground at a quarter over three quarters of the floor.
    const QImage reflected = withShadow(shadow, 0, nullptr);
    EXPECT_TRUE(near(reflected.pixel(8, 25), qRgb(214, 139, 101)));
    EXPECT_EQ(reflected.pixel(8, 15), floor);

    // The object's own effect keeps its adds; the shadow colour replaces its multipliers.
    shadow = floorAt20();
    shadow.color = Engine::mColor(255, 255, 255);
    Engine::MPalFXInfo own;
    own.mulR = 0;
    own.addG = -255;
    const QRgb tinted = withShadow(shadow, 0, &own).pixel(8, 25);
    EXPECT_GE(qRed(tinted), 225);
    EXPECT_LE(qGreen(tinted), 51);
}

TEST(Shadows, AnimationStateCastsItsCurrentSprite)
{
    const QRgb floor = qRgb(200, 100, 50);
    MGraphicsSystem::s_stageShadow = stageShadow;
    EXPECT_EQ(withShadow(floorAt20(), 0, nullptr, true).pixel(8, 25), qRgb(100, 50, 25));
    MGraphicsSystem::ShadowInfo off = floorAt20();
    off.enabled = false;
    EXPECT_EQ(withShadow(off, 0, nullptr, true).pixel(8, 25), floor);
    // Without the stage's settings no shadow is cast.
    MGraphicsSystem::s_stageShadow = nullptr;
    EXPECT_EQ(withShadow(floorAt20(), 0, nullptr, true).pixel(8, 25), floor);
}

} // namespace
