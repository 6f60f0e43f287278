/*
 * Swaps the graphics system's static renderer and painter for the scope's and later restores the
 * saved pair, so nested scopes must end in reverse order.
 */
#include "support/rendererscope.h"

namespace EngineTest {

using Engine::MGraphicsSystem;

RendererScope::RendererScope(MGraphicsSystem::Renderer& renderer)
    : m_oldRenderer(MGraphicsSystem::m_renderer)
    , m_oldPainter(MGraphicsSystem::m_painter)
{
    MGraphicsSystem::m_renderer = &renderer;
    MGraphicsSystem::m_painter = &m_painter;
}

RendererScope::~RendererScope()
{
    MGraphicsSystem::m_renderer = m_oldRenderer;
    MGraphicsSystem::m_painter = m_oldPainter;
}

} // namespace EngineTest
