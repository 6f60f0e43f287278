// pacman.def's background drawn at ticks 0, 100 and 150 on both renderers; the pictures go to
// the test output folder.
#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mtextfile.h"
#include "gameplay/bgsupport.h"
#include "support/screencapture.h"

#include "kv/render/offscreenrenderwidget.h"
#include "support/glsupport.h"
#include "support/kvtest.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Engine::MGraphicsSystem;

// Each picture comes from a fresh offscreen target and a freshly parsed background, which is
// advanced tick by tick without drawing and then drawn once. The drawing closure sits in s_frame,
// and drawFrame calls it when the target runs the frame. checkPacman takes three such pictures for
// one renderer and tests that the first is not mostly blank and that the last differs from it.
// Resolution, clip rectangle, frame hook and current directory are process-wide, so pacmanAt sets
// them again for each picture.
constexpr int Width = 320;
constexpr int Height = 240;

// The closure captures pacmanAt's locals by reference, so it may be called only while that call is
// running.
std::function<void()> s_frame;

void drawFrame()
{
    s_frame();
}

// The stage's background after `ticks` ticks at camera (0, 0), both layers.
QImage pacmanAt(bool openGL, int ticks)
{
    const QString previous = QDir::currentPath();
    // The stage is opened by a relative path, so the fixture folder stays current until the
    // background is gone.
    QDir::setCurrent(KVTest::fixturePath(QString()));
    KV::OffScreenRenderWidget target(openGL, QSize(Width, Height));
    target.setRenderer(&Engine::g_sys);
    MGraphicsSystem::setResolution(Engine::MSize{Width, Height});
    // The corners are inclusive: 320 x 240 pixels end at 319, 239.
    MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, Width - 1, Height - 1});
    Engine::MFile file;
    Engine::MTextFile text;
    EXPECT_TRUE(file.open("stages/pacman.def", "rb") && text.load(file, 0));
    std::unique_ptr<Engine::MBGDef> bg =
        Engine::MBGDef::parse(nullptr, &text, "BG", "stages", false, nullptr, nullptr, nullptr);
    QImage picture;
    if (bg) {
        bg->reset();
        for (int i = 0; i < ticks; ++i)
            bg->tick();
        s_frame = [&] {
            bg->update({0, 0}, {0, 0}, 1, {0, 0});
            bg->render(0);
            bg->render(1);
        };
        MGraphicsSystem::s_drawFrame = drawFrame;
        // The hook is set only around this call, so the frame must be drawn before it returns.
        target.update();
        MGraphicsSystem::s_drawFrame = nullptr;
        picture = target.output().convertToFormat(QImage::Format_RGB32);
    }
    // This frees the background, unlike bg->reset() above, which rewinds it. It goes while the
    // renderer is still attached and the target still exists.
    bg.reset();
    target.setRenderer(nullptr);
    QDir::setCurrent(previous);
    return picture;
}


void checkPacman(bool openGL, const char* name)
{
    QImage shots[3];
    const int ticks[3] = {0, 100, 150};
    for (int i = 0; i < 3; ++i) {
        shots[i] = pacmanAt(openGL, ticks[i]);
        // A background that failed to parse gives a null picture, which ends the check here.
        ASSERT_FALSE(shots[i].isNull()) << ticks[i];
        shots[i].save(
            KVTest::outputPath(QStringLiteral("bg_pacman_%1_tick%2.png").arg(QLatin1String(name)).arg(ticks[i])));
    }
    // A tenth of the screen is 7680 pixels.
    EXPECT_GT(EngineTest::drawnPixels(shots[0]), Width * Height / 10);
    // The ghosts wait 100 ticks, then walk.
    EXPECT_NE(shots[0], shots[2]);
}

TEST(BGImage, PacmanOnThePainter)
{
    MGraphicsSystem::release();
    checkPacman(false, "painter");
}

TEST(BGImage, PacmanOnOpenGL)
{
    KV_REQUIRE_OPENGL();
    KVTest::TexturesOn textures;
    checkPacman(true, "opengl");
    // Its bitmaps are gone with the context: the next test chooses its renderer afresh.
    MGraphicsSystem::release();
}

} // namespace
