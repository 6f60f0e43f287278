// The records of a match, made once per run with the game variables.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/match/mfade.h"
#include "engine/gameplay/match/mfightinput.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"

#include <new>

namespace Engine {

bool MGameSystem::createMatchRecords()
{
    // The nothrow form leaves null when memory runs out, so the single test at the end finds any
    // failure. What was made before it stays allocated until releaseMatchRecords.
    for (MTeam*& team : teams)
        team = new (std::nothrow) MTeam;
    stage = new (std::nothrow) MStage;
    camera = new (std::nothrow) MCamera;
    roundInfo = new (std::nothrow) MRoundInfo;
    screenFade = new (std::nothrow) MFade;
    fightInput = new (std::nothrow) MFightInput;
    // A list that already exists is kept, and only its slotCount is set again.
    if (!playerList)
        playerList = new (std::nothrow) MPlayerList;
    if (playerList)
        playerList->slotCount = helperMax + 4;
    return teams[0] && teams[1] && stage && camera && roundInfo && screenFade && fightInput && playerList;
}

void MGameSystem::releaseMatchRecords()
{
    // Done first, while the teams still exist.
    freeTeamSprites();
    for (MTeam*& team : teams) {
        delete team;
        team = nullptr;
    }
    delete stage;
    delete camera;
    delete roundInfo;
    delete screenFade;
    delete fightInput;
    delete playerList;
    // Code that tests these pointers then sees the records as gone, and a second release deletes
    // only null.
    stage = nullptr;
    camera = nullptr;
    roundInfo = nullptr;
    screenFade = nullptr;
    fightInput = nullptr;
    playerList = nullptr;
}

} // namespace Engine
