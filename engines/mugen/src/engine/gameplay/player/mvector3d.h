#pragma once

#include "mugenglobal.h"

namespace Engine {

// A position or velocity of a player in game units.
struct MVector3D
{
    double x = 0;
    double y = 0;
    double z = 0;
};

} // namespace Engine
