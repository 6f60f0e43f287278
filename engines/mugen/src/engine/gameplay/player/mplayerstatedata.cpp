/*
 * Takes over a foreign state owner's record whole when one is set, else points at the player's own
 * character data, leaving null tables where that is missing.
 */
#include "engine/gameplay/player/mplayerstatedata.h"

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"

namespace Engine {

void MPlayerStateData::set(const MPlayer* player)
{
    if (!player->stateOwner.isOwn()) {
        *this = player->stateOwner;
        return;
    }
    ownerSlot = player->slot;
    MCharacterData* data = player->charData;
    states = data ? data->stateDefs.get() : nullptr;
    commands = data ? &data->commands : nullptr;
    animations = data ? data->animations.get() : nullptr;
}

} // namespace Engine
