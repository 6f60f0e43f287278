#pragma once

#include "engine/platform/mgraphicssystem.h"

#include <QImage>
#include <QPainter>

namespace EngineTest {

// The graphics system draws through the renderer (a recorder) while the scope lives, on a
// small painter of its own; the renderer and painter before it come back at its end.
class RendererScope
{
public:
    explicit RendererScope(Engine::MGraphicsSystem::Renderer& renderer);
    ~RendererScope();
    RendererScope(const RendererScope&) = delete;
    RendererScope& operator=(const RendererScope&) = delete;

private:
    QImage m_image{4, 4, QImage::Format_RGB32};
    QPainter m_painter{&m_image};
    Engine::MGraphicsSystem::Renderer* m_oldRenderer;
    QPainter* m_oldPainter;
};

} // namespace EngineTest
