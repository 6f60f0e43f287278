/*
 * Remembers a player by slot and id instead of by pointer. set stores the two, and player() looks
 * the slot up anew on each use, so a player that left or a slot that was given to another id
 * yields null.
 */
#include "engine/gameplay/player/mplayerbind.h"

#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/flow/mgamesystem.h"

namespace Engine {

MPlayer* MPlayerBind::player() const
{
    if (!bound)
        return nullptr;
    MPlayer* record = g_system && g_system->playerList ? g_system->playerList->at(playerSlot) : nullptr;
    if (!record || !record->active || record->id != playerId)
        return nullptr;
    return record;
}

// With a null argument this asks only whether the bound player still exists.
bool MPlayerBind::isPlayer(const MPlayer* player) const
{
    const MPlayer* record = this->player();
    return record && (!player || player == record);
}

// A null or inactive player is refused and leaves an earlier binding as it was.
bool MPlayerBind::set(MPlayer* player, bool withOffset)
{
    if (!player || !player->active)
        return false;
    bound = true;
    playerId = player->id;
    playerSlot = player->slot;
    this->withOffset = withOffset;
    return true;
}

// Null outputs are skipped, and all stay unchanged when the player is gone. The offset applies to
// x and y, not z.
void MPlayerBind::updatePos(double* x, double* y, double* z, int* facing) const
{
    const MPlayer* record = player();
    if (!record)
        return;
    const double offsetX = withOffset ? record->offset.x : 0;
    const double offsetY = withOffset ? record->offset.y : 0;
    if (x)
        *x = record->pos.x + offsetX;
    if (y)
        *y = record->pos.y + offsetY;
    if (z)
        *z = record->pos.z;
    if (facing)
        *facing = record->facing;
}

// The stored id and slot may stay, since player() ignores them while unbound.
void MPlayerBind::reset()
{
    bound = false;
    time = 0;
    posX = 0.0f;
    posY = 0.0f;
    posZ = 0;
    facing = 0;
}

} // namespace Engine
