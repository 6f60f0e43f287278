// The stage-to-screen terms of the fight's camera and stage, as the effects read them.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"

namespace Engine {

// Refills one shared view on each call and returns a reference to it, so a caller that must keep
// the values has to copy them.
const MStageView& MGameSystem::currentStageView()
{
    // A zero stage width would be a divisor below. Only `running` changes here; the other terms
    // keep their last values.
    if (!camera || !stageLoaded() || stage->localWidth == 0) {
        stageView.running = false;
        return stageView;
    }
    // Stage units to game units: 640 over a stage width of 320 gives 2, so a left bound of -150
    // becomes -300.
    const double k = gameCoord.width / stage->localWidth;
    MStageView& v = stageView;
    v.cameraX = camera->cameraX;
    v.cameraY = camera->cameraY;
    v.centerX = gameCoord.centerX;
    v.groundY = camera->groundY;
    v.cutOffset = camera->screenOffsetY * k;
    v.zoom = camera->zoom * camera->appliedZoom;
    v.screenScale = 1;
    v.topZ = float(stage->topZ);
    v.botZ = float(stage->botZ);
    v.topScale = stage->topScale;
    v.botScale = stage->botScale;
    v.boundLeft = stage->boundLeft * k;
    v.boundRight = stage->boundRight * k;
    v.zoomOut = stage->zoomOut;
    v.viewLeft = camera->viewLeft;
    v.viewRight = camera->viewRight;
    v.screenLeft = stage->screenLeft * k;
    v.screenRight = stage->screenRight * k;
    v.playerLeftBound = stage->leftBound * k;
    v.playerRightBound = stage->rightBound * k;
    v.stageScale = k;
    v.running = true;
    return v;
}

} // namespace Engine
