// What the state language reads of a player's HitDef.
#include "engine/flow/mtriggerreadings.h"

#include "engine/gameplay/player/mplayer.h"

namespace Engine {

// The attribute outlives the contact: a move keeps it until its state changes, which clears it.
bool MTriggerReadings::hitDefAttribute(const MPlayer& player, int& attribute)
{
    attribute = player.hitDef.attr;
    return true;
}

} // namespace Engine
