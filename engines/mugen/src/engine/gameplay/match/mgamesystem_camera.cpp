// The camera step the fight frame and the players' state machines ask for.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"

namespace Engine {

namespace {

// Passes over empty slots and inactive players, so the action gets a valid reference.
template <typename Action>
void forEachPlayerInUse(const MPlayerList& players, Action action)
{
    for (int slot = players.first; slot <= players.last; ++slot) {
        if (MPlayer* p = players.at(slot); p && p->active)
            action(*p);
    }
}

} // namespace

// The order matters: players are kept inside the screen first, the camera then follows their final
// positions, the view copies the camera, and the screen packets are updated last, with the new
// view in place.
void MGameSystem::updateStageEntities(bool updatePackets)
{
    if (!stageLoaded() || !playerList)
        return;
    // The round's first tick only cuts the stage: nobody is pushed, nothing is placed.
    const bool moves = roundInfo->roundTicks > 1;
    if (moves)
        forEachPlayerInUse(*playerList, [](MPlayer& p) {
            if (p.constrainOnScreen)
                p.constrainInsideScreen();
        });
    // Runs on the first tick as well, with roundTicks telling the camera which tick it is.
    camera->follow(*stage, *playerList, screenSize(), roundInfo->roundTicks, roundState);
    refreshStageView();
    if (moves && updatePackets)
        forEachPlayerInUse(*playerList, [](MPlayer& p) { p.updateScreenSpacePacket(true); });
}


// Copies camera and stage values into stageView, so it has to run again after either changes.
void MGameSystem::refreshStageView()
{
    if (!stageLoaded())
        return;
    const MCamera& c = *camera;
    const MStage& s = *stage;
    // Converts stage units to game units: width 640 over a stage width of 320 gives 2, and a bound
    // of -150 becomes -300.
    const double k = gameCoord.width / s.localWidth;
    MStageView& v = stageView;
    v.cameraX = c.cameraX;
    v.cameraY = c.cameraY;
    v.centerX = gameCoord.centerX;
    v.groundY = c.groundY;
    v.cutOffset = c.screenOffsetY * k;
    v.zoom = c.zoom * c.appliedZoom;
    v.screenScale = 1;
    // logicStart clears zoomActive, so the offset applies only if the zoom is switched on again
    // afterwards.
    v.extraOffsetOn = zoomActive;
    v.extraOffset[0] = c.zoomOffset.x;
    v.extraOffset[1] = c.zoomOffset.y;
    v.topZ = float(s.topZ * k);
    v.botZ = float(s.botZ * k);
    v.topScale = s.topScale;
    v.botScale = s.botScale;
    v.boundLeft = s.boundLeft * k;
    v.boundRight = s.boundRight * k;
    v.zoomOut = s.zoomOut;
}

} // namespace Engine
