/*
 * Renders single frames of the graphics system into an off-screen target and returns them as
 * images. The draw function given to render() is parked in a file-level pointer, where the hook's
 * callback, which takes no arguments, finds it and notes the render mode before calling it. The
 * graphics system's state is static, so one target at a time can own it.
 */
#include "support/gametarget.h"

#include "engine/platform/mgraphicssystem.h"
#include "support/framehook.h"

#include "support/glsupport.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace EngineTest {

namespace {

using Engine::MGraphicsSystem;

void (*s_draw)() = nullptr;
int s_mode = -1;

void drawAndNoteMode()
{
    s_mode = MGraphicsSystem::m_renderMode;
    s_draw();
}

// Released first: a renderer chosen for another test's target must not stay for this one.
bool releasedFirst(bool openGL)
{
    MGraphicsSystem::release();
    return openGL && KVTest::openGLAvailable();
}

} // namespace

// Members initialise in declaration order: the release runs first, then the texture switch is
// made, and m_target asks for OpenGL just when that switch exists.
GameTarget::GameTarget(bool openGL, Engine::MSize screen)
    : m_textures(releasedFirst(openGL) ? std::make_unique<KVTest::TexturesOn>() : nullptr),
      m_target(m_textures != nullptr, QSize(screen.width, screen.height)),
      m_screen(screen)
{
    m_target.setRenderer(&Engine::g_sys);
}

GameTarget::~GameTarget()
{
    // The target member outlives this body, so it is detached before the graphics system is
    // released.
    m_target.setRenderer(nullptr);
    m_textures.reset();
    MGraphicsSystem::release();
}

void GameTarget::render(void (*draw)(), int* mode)
{
    MGraphicsSystem::setResolution(m_screen);
    MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, m_screen.width - 1, m_screen.height - 1});
    s_draw = draw;
    // Stays -1 when the hook's callback does not run, which tells the caller that nothing was
    // drawn.
    s_mode = -1;
    {
        const FrameHook hook(drawAndNoteMode);
        m_target.update();
    }
    // The target's context is current after its update.
    if (isOpenGL())
        QOpenGLContext::currentContext()->functions()->glFinish();
    if (mode)
        *mode = s_mode;
}

QImage GameTarget::frame(void (*draw)(), int* mode)
{
    render(draw, mode);
    return m_target.output().convertToFormat(QImage::Format_RGB32);
}

} // namespace EngineTest
