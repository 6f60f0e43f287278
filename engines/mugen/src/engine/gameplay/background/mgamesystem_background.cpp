// The common loop's screen background: placed with a fixed camera, ticked, drawn by layer.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/background/mbgdef.h"

namespace Engine {

void MGameSystem::updateScreenBackground()
{
    loop.screenBG->update({0, 0}, {0, 0}, 1.0f, {0, 0});
    loop.screenBG->tick();
}

void MGameSystem::renderScreenBackground(int layer)
{
    loop.screenBG->render(layer);
}

void MGameSystem::resetScreenBackground()
{
    loop.screenBG->reset();
}

} // namespace Engine
