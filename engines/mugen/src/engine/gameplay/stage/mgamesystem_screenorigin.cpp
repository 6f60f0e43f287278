// The game x that the state language's x 0 stands for: the middle of the camera's view.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/stage/mcamera.h"

namespace Engine {

double MGameSystem::screenOriginX() const
{
    return stageLoaded() && camera ? double(camera->cameraX) : 0.0;
}

} // namespace Engine
