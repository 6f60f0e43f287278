/*
 * Swaps the graphics system's two static hooks and puts the saved ones back on destruction, so
 * nested objects must end in reverse order.
 */
#include "support/framehook.h"

#include "engine/platform/mgraphicssystem.h"

namespace EngineTest {

FrameHook::FrameHook(void (*draw)())
    : m_draw(Engine::MGraphicsSystem::s_drawFrame), m_due(Engine::MGraphicsSystem::s_frameDue)
{
    Engine::MGraphicsSystem::s_drawFrame = draw;
    Engine::MGraphicsSystem::s_frameDue = nullptr;
}

FrameHook::~FrameHook()
{
    Engine::MGraphicsSystem::s_drawFrame = m_draw;
    Engine::MGraphicsSystem::s_frameDue = m_due;
}

} // namespace EngineTest
