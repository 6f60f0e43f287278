#pragma once

#include "engine/gameplay/player/mplayer.h"

#include <cmath>

namespace EngineTest {

// The player's position and velocity are numbers.
inline bool finite(const Engine::MPlayer& p)
{
    return std::isfinite(p.pos.x) && std::isfinite(p.pos.y) && std::isfinite(p.vel.x) && std::isfinite(p.vel.y);
}

} // namespace EngineTest
