// The camera's and stage's terms as the players place themselves by them.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"

namespace Engine {

// Returns the default view while no stage or camera is ready, which also keeps the width below
// from dividing by zero.
MStageView MGameSystem::liveStageView() const
{
    MStageView view;
    if (!stageLoaded() || !camera || stage->localWidth <= 0)
        return view;
    const MScreenSize screen = screenSize();
    const double k = screen.width / stage->localWidth;
    view.running = true;
    view.cameraX = camera->cameraX;
    view.cameraY = camera->cameraY;
    view.centerX = screen.centerX;
    view.groundY = camera->groundY;
    // The camera keeps its cut in stage units, so it is scaled here; its position and edges are
    // already game pixels and are copied directly.
    view.cutOffset = camera->screenOffsetY * k;
    view.zoom = camera->zoom * camera->appliedZoom;
    view.topZ = float(stage->topZ);
    view.botZ = float(stage->botZ);
    view.topScale = stage->topScale;
    view.botScale = stage->botScale;
    // These are the players' bounds, not the camera's boundLeft and boundRight. At 640 over 320, a
    // leftBound of -1000 becomes -2000.
    view.boundLeft = stage->leftBound * k;
    view.boundRight = stage->rightBound * k;
    view.zoomOut = stage->zoomOut;
    view.viewLeft = camera->viewLeft;
    view.viewRight = camera->viewRight;
    view.screenLeft = stage->screenLeft * k;
    view.screenRight = stage->screenRight * k;
    view.stageScale = k;
    return view;
}

} // namespace Engine
