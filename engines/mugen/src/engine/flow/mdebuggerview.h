#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"

#include <cstdint>

namespace Engine {

// What the debugger shows of the step in progress. Only the debugger writes it; the game
// block starts it at zero.
struct MDebuggerView
{
    static constexpr int StateNameSize = 32;

    // 0 starting, 1 idle, 2 running, 3 executing triggers, 4 executing a controller.
    MWatched<std::int32_t> executionState;
    MWatched<std::int32_t> player;
    MWatched<std::int32_t> statedefNo;
    MWatched<std::int32_t> controllerKind;
    MDebugDataValue stateNameHead;
    char stateName[StateNameSize];
    MWatched<std::int32_t> currentTrigger;
    MWatched<std::int32_t> currentTriggerLine;
    MWatched<float> zoomLevel;
};

} // namespace Engine
