/*
 * Releases players one by one or all together, and looks them up by id. Callers pass an index from
 * 0 while the player list counts slots from 1, so index 2 is slot 3.
 */
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/support/mlogger.h"

namespace Engine {

void MGameSystem::releasePlayer(int index)
{
    MPlayer* player = playerList ? playerList->at(index + 1) : nullptr;
    if (!player)
        return;
    // Persistent variables and the character index are taken from the record before clearSlot; the
    // player pointer must not be used after it.
    playerList->usePlayer(index + 1, false);
    keepPersistVars(*player);
    // A player's character entry gets back its use; helpers hold none.
    const int charIndex = !player->isHelper && player->charData ? player->charData->charIndex : -1;
    playerList->clearSlot(index + 1);
    if (charIndex >= 0)
        releaseCachedChar(charIndex, 0);
    if (players && index < playerCapacity)
        players[index] = nullptr;
}

void MGameSystem::releasePlayers()
{
    MLogger::log("Freeing players\n");
    // The registry points into the players.
    if (palGroups)
        palGroups->count = 0;
    // The total is also capped at MaxSlots, and empty slots are passed over by releasePlayer.
    const int slotTotal = helperMax + 4;
    for (int index = 0; index < slotTotal && index < MPlayerList::MaxSlots; ++index)
        releasePlayer(index);
}

int MGameSystem::findPlayerByID(int id) const
{
    for (int slot = playerList ? playerList->first : 1; playerList && slot <= playerList->last; ++slot) {
        const MPlayer* player = playerList->at(slot);
        // Inactive records are skipped even when their id matches.
        if (player && player->active && player->id == id)
            return slot - 1;
    }
    return -1;
}

} // namespace Engine
