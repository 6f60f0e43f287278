#pragma once

#include "engine/platform/mgeometry.h"

#include "kv/render/offscreenrenderwidget.h"

#include <QImage>

#include <memory>

namespace KVTest {
struct TexturesOn;
}

namespace EngineTest {

// An off-screen target of the game screen's size that the graphics system draws on. Made
// before the game loads, so the game's sprites become bitmaps of the target's renderer:
// textures in OpenGL (uploads switched on for its lifetime), images on the painter. The
// graphics system is released on both ends; the game goes before its target.
class GameTarget
{
public:
    GameTarget(bool openGL, Engine::MSize screen);
    ~GameTarget();
    GameTarget(const GameTarget&) = delete;
    GameTarget& operator=(const GameTarget&) = delete;

    // Draws through OpenGL: asked for, and a context could be made.
    bool isOpenGL() const { return m_target.isOpenGL(); }
    // One frame drawn by the function as the view draws it, to its end (OpenGL finishes
    // its commands); `mode` receives the render mode the frame was drawn in.
    void render(void (*draw)(), int* mode = nullptr);
    // The same frame's picture, in opaque 32-bit pixels.
    QImage frame(void (*draw)(), int* mode = nullptr);

private:
    std::unique_ptr<KVTest::TexturesOn> m_textures;
    KV::OffScreenRenderWidget m_target;
    Engine::MSize m_screen;
};

} // namespace EngineTest
