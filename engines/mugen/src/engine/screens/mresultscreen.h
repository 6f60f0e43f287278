#pragma once

#include "mugenglobal.h"

#include "engine/screens/mposescreen.h"

#include <cstdint>

namespace Engine {

class MGameSystem;

// The survival results screen's state: the human team posing and the survival team's wins.
struct MResultData
{
    MPoseData pose;
    std::int32_t wins;

    // The wins, then the pose: 170 below the screenpack's rounds to win, else 180.
    void init(MGameSystem& game);
    static int poseFor(int wins, int roundsToWin);
};

} // namespace Engine
