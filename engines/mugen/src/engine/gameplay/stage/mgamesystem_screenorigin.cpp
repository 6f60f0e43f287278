// Where the fight's camera puts the stage's x 0 on the game's x axis.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/stage/mcamera.h"

namespace Engine {

double MGameSystem::screenOriginX() const
{
    return stageLoaded() && camera ? double(camera->cameraX) : 0.0;
}

} // namespace Engine
