// The players put back at the stage's start places.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mstage.h"

namespace Engine {

// Does nothing without players or a usable stage width, since the width is a divisor.
void MGameSystem::resetPlayersPos()
{
    if (!playerList || !stageLoaded() || stage->localWidth <= 0)
        return;
    const double k = gameCoord.width / stage->localWidth;
    for (int slot = 1; slot <= 4; ++slot) {
        MPlayer* player = playerList->at(slot);
        if (!player)
            continue;
        // Slots count from 1, the stage's arrays from 0. Empty slots are skipped.
        const int n = slot - 1;
        player->vel = MVector3D{};
        if (player->facing != stage->startFacing[n]) {
            player->turn();
            player->turnLock = false;
        }
        // Start places are stage units: x -70 at k 2 becomes -140.
        player->pos = MVector3D{stage->startPosX[n] * k, stage->startPosY[n] * k, stage->startPosZ[n] * k};
    }
}

} // namespace Engine
