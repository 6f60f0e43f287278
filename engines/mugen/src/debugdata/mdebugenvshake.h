#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"

#include <cstdint>

namespace Engine {

// A screen shake: its elapsed ticks, its length (0 none), direction, frequency in degrees
// per tick, amplitude and phase. Inside a hit definition it is a plain record.
struct MEnvShake
{
    std::int32_t elapsed = 0;
    std::int32_t time = 0;
    std::int32_t dir = 0;
    float freq = 0;
    float ampl = 0;
    float phase = 0;
};

// The game's running screen shake, each value watched.
struct MDebugEnvShake
{
    MWatched<std::int32_t> elapsed;
    MWatched<std::int32_t> time;
    MWatched<std::int32_t> dir;
    MWatched<float> freq;
    MWatched<float> ampl;
    MWatched<float> phase;

    // Writes every value through its own chain.
    MDebugEnvShake& operator=(const MEnvShake& shake)
    {
        elapsed = shake.elapsed;
        time = shake.time;
        dir = shake.dir;
        freq = shake.freq;
        ampl = shake.ampl;
        phase = shake.phase;
        return *this;
    }
};

} // namespace Engine
