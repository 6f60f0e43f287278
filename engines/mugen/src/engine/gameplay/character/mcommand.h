#pragma once

#include "mugenglobal.h"

#include "engine/platform/mcommandprocessor.h"

#include <cstdint>
#include <vector>

namespace Engine {

// One command of a character's command file: its input steps and their timing.
struct MCommand
{
    enum Type : std::int32_t { Ordinary = 1, Recovery = 2 };
    static constexpr unsigned MaxSteps = 256;
    static constexpr std::int32_t MaxBufferTime = 30;

    std::vector<MCommandStep> steps;
    std::int32_t time = 15;
    std::int32_t bufferTime = 1;
    // 1 or more; commands of one name share it; 0 for the recovery command.
    std::int32_t label = 0;
    std::int32_t type = Ordinary;

    // The ticks a match keeps the command active; a buffer time below 1 still shows the match once.
    std::uint8_t activeTicks() const { return std::uint8_t(bufferTime < 1 ? 1 : bufferTime); }
};

} // namespace Engine
