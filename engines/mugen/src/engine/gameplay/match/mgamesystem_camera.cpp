// The camera step the fight frame and the players' state machines ask for.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/match/mround.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mcamera.h"

namespace Engine {

void MGameSystem::updateStageEntities(bool)
{
    if (stageLoaded() && playerList)
        camera->follow(*stage, *playerList, screenSize(), round->roundTicks, roundState);
}

} // namespace Engine
