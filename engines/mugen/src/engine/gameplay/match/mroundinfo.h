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
struct MRoundInfo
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
    // The winning side and its member once decided.
    std::int32_t matchWinner = 0;
    std::int32_t winnerMember = 0;
    std::int32_t winsCopy[2] = {};
    bool assetsCreated = false;
    // Per side the icon kind of each won round and its overlay (8 perfect), -1 none.
    std::int32_t winIcons[2][IconMax] = {};
    std::int32_t winIconOverlays[2][IconMax] = {};
    MComboRecord combos[2];
    // The round, win and combo texts as shown, filled from the fight screen's patterns.
    char roundText[64] = {};
    char winText[64] = {};
    char comboTexts[2][2][64] = {};
    bool matchRandomOpen = false;
    // Rounds each player slot has existed in (slot 1 first).
    std::int32_t roundsExisted[4] = {};
    // The screen's Escape was seen during the demo.
    bool escapeSeen = false;
    // The victory quote chosen at the match's end.
    char victoryQuote[1024] = {};
};

} // namespace Engine
