#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"

#include <cstdint>

namespace Engine {

class MPlayer;

// A player this one has hit and still holds.
struct MTarget
{
    MPlayer* player = nullptr;
    // That player's id, for the debugger.
    MWatched<std::int32_t> playerId;
    // Juggle points left against this target.
    MWatched<std::int32_t> juggle;
    // activationId of the hit definition that hit it last.
    MWatched<std::int32_t> hitId;
    MWatched<float> bindPosX;
    MWatched<float> bindPosY;
    MWatched<std::int32_t> bindTime;
    std::int32_t prevBindTime = 0;
    // The target runs the attacker's states.
    std::int32_t held = 0;
};

} // namespace Engine
