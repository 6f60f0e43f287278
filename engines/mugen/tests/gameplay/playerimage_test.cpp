// ryuu standing in its idle animation with its boxes and the debug overlay, drawn on both
// renderers; the pictures go to the test output folder.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msprites.h"

#include "gameplay/gamefolder.h"
#include "support/framehook.h"
#include "support/screencapture.h"

#include "kv/render/offscreenrenderwidget.h"
#include "support/glsupport.h"
#include "support/kvtest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Engine::MGraphicsSystem;

constexpr int PlayerWidth = 320;
constexpr int PlayerHeight = 240;

// The frame to draw. The hook is given a plain function, so the captured locals are reached
// through this variable. It must be set before a frame is drawn, and it holds references that are
// valid only within idleRyuu.
std::function<void()> s_playerFrame;

void drawPlayerFrame()
{
    s_playerFrame();
}

// Counts how often the stage is asked for its shadow, so a test can tell whether drawShadow got
// that far.
int s_shadowCalls = 0;

// A stage's dark shadow with its ground at y 200.
bool stageShadow(MGraphicsSystem::ShadowInfo& shadow)
{
    ++s_shadowCalls;
    shadow.enabled = true;
    shadow.intensity = 160;
    shadow.groundLine = 200;
    return true;
}

// The overlay's switches, off again afterwards.
class DebugDrawing
{
public:
    // Needs a running game system, both here and in the destructor, so the object must end before
    // the GameFolder does.
    DebugDrawing()
    {
        MGraphicsSystem::s_collisionBox = MGraphicsSystem::s_attackBox = true;
        Engine::g_system->debugInfoLevel = 1;
    }
    ~DebugDrawing()
    {
        MGraphicsSystem::s_collisionBox = MGraphicsSystem::s_attackBox = false;
        Engine::g_system->debugInfoLevel = 0;
    }
};

// The frame's queued sprites, as the fight render draws them.
void drawQueued()
{
    Engine::MPrioritySprites& queue = *Engine::g_system->prioritySprites;
    for (unsigned i = 0; i < queue.count(); ++i) {
        const Engine::MPrioritySprite& record = *queue.at(i);
        const Engine::MSprite* sprite = record.sprites->m_sprites->itemAt(record.sprite);
        MGraphicsSystem::drawSprite(sprite, record.sprites->remappedPalette(sprite->m_palette), record.packet);
    }
    // Left uncleared, the queue would draw the same sprites again with the next frame.
    queue.clear();
}

// ryuu after `ticks` ticks of its idle animation, standing at (160, 200), its x scale
// constant as given.
QImage idleRyuu(bool openGL, int ticks, float xscale = 1)
{
    // Declared first and so destroyed last: the player, the character data and the render target
    // all go before the game system.
    GameFolder game("content");
    EXPECT_TRUE(game.started());
    KV::OffScreenRenderWidget target(openGL, QSize(PlayerWidth, PlayerHeight));
    target.setRenderer(&Engine::g_sys);
    MGraphicsSystem::setResolution(Engine::MSize{PlayerWidth, PlayerHeight});
    MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, PlayerWidth - 1, PlayerHeight - 1});
    // Kept outside the block so that it outlives the player. It stays null if the character does
    // not load, which the callers check.
    QImage picture;
    {
        // The overlay's font, made for this renderer; the game system frees it.
        if (!Engine::g_system->font4x6)
            Engine::g_system->font4x6 = Engine::MFont::load("font/f-4x6.def", 0);
        EXPECT_TRUE(Engine::g_system->font4x6);
        Engine::MReleased<Engine::MCharacterData> ryuu(Engine::g_system->loadCharacter("chars/ryuu/", "ryuu.def"));
        EXPECT_TRUE(ryuu);
        Engine::MReleased<Engine::MPlayer> player(ryuu ? Engine::MPlayer::create(ryuu.get()) : nullptr);
        if (player) {
            player->constants.xscale = xscale;
            player->screenPacket.posX = 160;
            player->screenPacket.posY = 200;
            player->screenPacket.flags |= Engine::MRenderPacket::Position;
            for (int i = 0; i < ticks; ++i)
                player->animState->tick();
            const DebugDrawing overlay;
            s_playerFrame = [&] {
                // The order matters. The shadow and the player are only queued, drawQueued puts
                // them on the screen, and the debug information comes last so that the boxes lie
                // over the body.
                MGraphicsSystem::clearScreen(Engine::mColor(30, 40, 60));
                player->drawShadow();
                player->draw();
                drawQueued();
                player->drawDebugInfo();
            };
            const EngineTest::FrameHook hook(drawPlayerFrame);
            // Set only around the update, so later drawing does not get this shadow.
            MGraphicsSystem::s_stageShadow = stageShadow;
            target.update();
            MGraphicsSystem::s_stageShadow = nullptr;
            picture = target.output().convertToFormat(QImage::Format_RGB32);
        }
    }
    target.setRenderer(nullptr);
    return picture;
}

// Pixels near a colour.
int pixelsNear(const QImage& image, QRgb colour)
{
    int found = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Every channel must differ by less than 40. The comparison yields 0 or 1, which is
            // added to the count.
            found += std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40
                     && std::abs(qBlue(p) - qBlue(colour)) < 40;
        }
    return found;
}

void checkIdle(bool openGL, const char* name)
{
    // The first frame of the animation and one some way into it.
    for (int ticks : {0, 20}) {
        const QImage shot = idleRyuu(openGL, ticks);
        ASSERT_FALSE(shot.isNull()) << ticks;
        shot.save(KVTest::outputPath(QStringLiteral("player_ryuu_idle_%1_tick%2.png").arg(QLatin1String(name)).arg(ticks)));
        // The body, the hurt box added in blue, and the white name line.
        EXPECT_GT(PlayerWidth * PlayerHeight - pixelsNear(shot, qRgb(30, 40, 60)), 400) << ticks;
        // The background is (30, 40, 60). Adding blue brings its blue channel to the limit of 255
        // and leaves red and green alone, which gives this colour.
        EXPECT_GT(pixelsNear(shot, qRgb(30, 40, 255)), 40) << ticks;
        EXPECT_GT(pixelsNear(shot, qRgb(255, 255, 255)), 20) << ticks;
    }
}

TEST(PlayerImage, IdleWithBoxesOnThePainter)
{
    MGraphicsSystem::release();
    checkIdle(false, "painter");
}

TEST(PlayerImage, NoShadowWithoutScale)
{
    MGraphicsSystem::release();
    // The counter is shared by all tests and has to start at zero here.
    s_shadowCalls = 0;
    ASSERT_FALSE(idleRyuu(false, 0, 0).isNull());
    // With an x scale of 0 the shadow is given up before the stage is asked. With a scale of 1 it
    // is asked once, for the single frame drawn.
    EXPECT_EQ(s_shadowCalls, 0);
    ASSERT_FALSE(idleRyuu(false, 0, 1).isNull());
    EXPECT_EQ(s_shadowCalls, 1);
}

TEST(PlayerImage, IdleWithBoxesOnOpenGL)
{
    // Comes first, so nothing below runs where OpenGL is not available.
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn textures;
    checkIdle(true, "opengl");
    MGraphicsSystem::release();
}

} // namespace
