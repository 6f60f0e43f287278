#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

class MPlayer;
class MSprites;

// What the fight screen shows of the fight: the four players (side 1 has players 1 and 3,
// side 2 players 2 and 4; null where absent), each team's members, wins and win icons, and
// the round's time. The teams and the round logic fill it.
struct MFightScreenTeams
{
    enum { MemberLimit = 4, RoundLimit = 32 };

    struct Team
    {
        std::int32_t memberCount = 0;
        std::int32_t current = 0;
        std::int32_t winsNeeded = 0;
        std::int32_t wins = 0;
        // The icon kind of each round won, -1 none.
        std::int32_t winIcons[RoundLimit] = {};
        // The waiting members' face sprites.
        MSprites* memberSprites[MemberLimit] = {};
    };

    MPlayer* players[4] = {};
    Team teams[2];
    // -1 no time limit.
    std::int32_t roundTime = -1;
    // 0 none, else the survival team's number.
    std::int32_t survivalSide = 0;
};

} // namespace Engine
