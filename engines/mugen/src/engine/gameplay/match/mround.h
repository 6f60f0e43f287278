#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"

#include <cstdint>

namespace Engine {

// A side's combo counter as the fight screen shows it.
struct MComboRecord
{
    std::int32_t displayTime = 0;
    std::int32_t hits = 0;
    std::int32_t shownHits = 0;
    std::int32_t slideX = 0;
    bool held = false;
};

// The round and match results of the running match.
struct MRound
{
    static constexpr int IconMax = 10;

    bool roundCounted = false;
    std::int32_t koStateTime = 0;
    std::int32_t slowTime = 0;
    std::int32_t roundWinner = 0;
    std::int32_t koType = 0;
    std::int32_t roundTicks = 0;
    MWatched<std::int32_t> roundTime;
    MWatched<std::int32_t> roundNo;
    MWatched<std::int32_t> wins[2];
    MWatched<std::int32_t> draws;
    bool decided = false;
    bool assetsCreated = false;
    // Per side the icon kind of each won round, -1 none.
    std::int32_t winIcons[2][IconMax] = {};
    MComboRecord combos[2];
};

} // namespace Engine
