#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"

#include <cstdint>

namespace Engine {

// A Pause or SuperPause of the game: the palette groups it darkens, its ticks left and the
// ticks at its end during which paused players' commands stay buffered.
struct MPauseRecord
{
    std::int32_t groups[5] = {};
    MWatched<bool> darken;
    MWatched<bool> pauseBG;
    MWatched<std::int32_t> time;
    MWatched<std::int32_t> endCmdBufferTime;
};

} // namespace Engine
