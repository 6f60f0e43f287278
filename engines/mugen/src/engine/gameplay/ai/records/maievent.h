#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/maitable.h"
#include "engine/support/mgroupedmap.h"

#include <cstdint>

namespace Engine {

class MPlayer;

// What another player did since the AI last thought: entered a new state (with the state's
// table map) or became able to act.
struct MAIEvent
{
    enum Kind : std::int32_t { EnteredState = 0, BecameFree = 1, Handled = 2 };

    MPlayer* player;
    std::int32_t kind;
    std::int32_t stateNo;
    MGroupedMap<MAITable>* tables;
};

} // namespace Engine
