#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

// EnvColor: the screen filled with one colour, over or under the players.
struct MEnvColor
{
    unsigned char color[3] = {};
    bool under = false;
    // The controller's time + 1; -1 for ever; 0 off.
    std::int32_t time = 0;
};

} // namespace Engine
