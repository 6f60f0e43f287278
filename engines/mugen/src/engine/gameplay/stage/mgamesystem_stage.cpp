// The game block's stage camera and stage backgrounds.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"

#include <cmath>

namespace Engine {

MScreenSize MGameSystem::screenSize() const
{
    return MScreenSize{gameCoord.width, gameCoord.height, gameCoord.centerX};
}

bool MGameSystem::stageLoaded() const
{
    return stage && stage->loaded;
}

// True without a loaded stage.
bool MGameSystem::stageAutoTurn() const
{
    return !stageLoaded() || stage->autoTurn;
}

// Only the stage is tested here, so a camera must exist whenever a stage is loaded.
void MGameSystem::calculateStageCut()
{
    if (stageLoaded())
        camera->calculateCut(*stage, screenSize());
}

void MGameSystem::updateStageZoom()
{
    if (camera)
        camera->updateZoom(MZoomRequest{zoomActive, MPointF{zoomPos[0], zoomPos[1]}, zoomScale, zoomLag});
}

void MGameSystem::stageToScreen(MPointF& p) const
{
    if (stageLoaded())
        camera->stageToScreen(*stage, screenSize(), p);
}

void MGameSystem::screenToStage(MPointF& p) const
{
    if (stageLoaded())
        camera->screenToStage(*stage, screenSize(), p);
}

// Index of the first element with the id, or -1. Walks the whole capacity because slots may be
// empty.
int MGameSystem::findBGByID(int id) const
{
    if (!stageLoaded() || !stage->bgDef)
        return -1;
    const auto& elements = *stage->bgDef->elements;
    for (int i = 0; i < int(elements.capacity()); ++i) {
        const MBG* element = elements.itemAt(i);
        if (element && element->id == id)
            return i;
    }
    return -1;
}

void MGameSystem::updateStageBGs()
{
    if (!stageBG || !stageLoaded())
        return;
    const bool heldByPause = activePause >= 0 && activePause < 2 && pauseRecords[activePause].pauseBG;
    const bool flowScreen = loop.id == MCommonLoop::Win || loop.id == MCommonLoop::Result
                            || loop.id == MCommonLoop::Continue;
    // The first frame ticks even during a pause or slow motion, and the flow screens never tick
    // after it.
    if (loop.frameCount == 0 || (!flowScreen && !heldByPause && slowCounter == 0))
        stageBG->tick();
    const MStage& s = *stage;
    MCamera& c = *camera;
    const float k = float(gameCoord.width / s.localWidth);
    stageBG->setScale(MPointF{s.xScale * k, s.yScale * k});
    const float f = s.hires ? 0.5f : 1.0f;
    // Game pixels go back to the background's own units: camera 100 at k 2, hires with scale 0.5,
    // gives 100 / 2 * 0.5 / 0.5 = 50.
    MPointF cam{c.cameraX / k * f / s.xScale, c.cameraY / k * f / s.yScale};
    if (stageBG->integerCameraX)
        cam.x = std::trunc(cam.x);
    // Restarting from the base each frame keeps the linked element's offset from adding up.
    c.groundY = c.baseGroundY;
    if (s.zOffsetLink != -1) {
        // A first placement with neutral offset and zoom, needed because the linked element's
        // screenPos is read next. The update at the end places everything for real, with the
        // ground line now known.
        stageBG->update(cam, MPointF{}, 1.0f, MPointF{});
        const int index = findBGByID(s.zOffsetLink);
        if (index >= 0) {
            const int d = int(std::floor(stageBG->elements->itemAt(index)->screenPos.y * k + c.cameraY + 0.5));
            if (d != 0)
                c.groundY = c.groundY + d;
        }
    }
    MPointF offset;
    if (zoomActive)
        offset = MPointF{-c.appliedZoom * c.zoomOffset.x, -c.appliedZoom * c.zoomOffset.y};
    const float z = c.appliedZoom * c.zoom;
    // Divided by zoom and k to bring game pixels to background units; screenOffsetY is already in
    // stage units and needs only yScale.
    offset = MPointF{offset.x / z / k, offset.y / z / k - c.screenOffsetY / s.yScale};
    stageBG->update(cam, offset, z, MPointF{0, c.groundY / k / s.yScale});
}

} // namespace Engine
