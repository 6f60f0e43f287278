#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"

#include <cstdint>

namespace Engine {

class MPlayer;

// A binding to a player, kept as (slot, id) so that a reused helper slot is not taken for
// the player that was bound.
class MPlayerBind
{
public:
    // Whether the bound player still exists; with a player given, whether it is that one.
    bool isPlayer(const MPlayer* player) const;
    // False for a null or inactive player.
    bool set(MPlayer* player, bool withOffset);
    // The bound player's position (with its offset when asked) and facing into the
    // non-null outputs; nothing when the binding is not valid.
    void updatePos(double* x, double* y, double* z, int* facing) const;
    void reset();
    // The bound record while valid, else null.
    MPlayer* player() const;

    bool bound = false;
    MWatched<std::int32_t> playerId;
    std::int32_t playerSlot = 0;
    bool withOffset = false;
    MWatched<std::int32_t> time;
    MWatched<float> posX;
    MWatched<float> posY;
    float posZ = 0;
    MWatched<std::int32_t> facing;
};

} // namespace Engine
