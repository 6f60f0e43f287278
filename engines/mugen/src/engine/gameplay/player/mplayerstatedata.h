#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

class MAnimations;
class MCommands;
class MPlayer;
class MStateDef;
template <typename T>
class MGroupedMap;

// Whose states, commands and animations a player runs.
struct MPlayerStateData
{
    // The player's state source: its state owner while it runs another's states, else its
    // own slot and character.
    void set(const MPlayer* player);
    bool isOwn() const { return ownerSlot < 0; }

    std::int32_t ownerSlot = -1;
    // Null: the player's own.
    MGroupedMap<MStateDef>* states = nullptr;
    MCommands* commands = nullptr;
    MAnimations* animations = nullptr;
};

} // namespace Engine
