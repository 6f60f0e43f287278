// What the state language reads from the stage and its camera.
#include "engine/flow/mtriggerreadings.h"

#include "engine/gameplay/background/mbgdef.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"

namespace Engine {

namespace {

const MStage* loadedStage() { return g_system && g_system->stageLoaded() ? g_system->stage : nullptr; }

} // namespace

bool MTriggerReadings::camera(float& x, float& y, float& zoom)
{
    if (!loadedStage() || !g_system->camera)
        return false;
    x = g_system->camera->cameraX;
    y = g_system->camera->cameraY;
    zoom = g_system->camera->zoom;
    return true;
}

// Positions read relative to the middle of the view.
bool MTriggerReadings::cameraOriginX(float& x)
{
    if (!loadedStage() || !g_system->camera)
        return false;
    x = g_system->camera->cameraX;
    return true;
}

bool MTriggerReadings::stageCoordinateWidth(double& width)
{
    if (!loadedStage())
        return false;
    width = loadedStage()->localWidth;
    return true;
}

// The ground line in game space, as the camera takes it: zoffset is in the stage's units.
bool MTriggerReadings::stageVerticalOffset(float& offset)
{
    if (!loadedStage() || !g_system->camera)
        return false;
    offset = float(g_system->camera->baseGroundY);
    return true;
}

bool MTriggerReadings::stageText(int selector, const char*& text)
{
    const MStage* s = loadedStage();
    if (!s || (selector != 0 && selector != 1 && selector != 4))
        return false;
    text = selector == 0 ? s->name : selector == 1 ? s->displayName : s->author;
    return true;
}

bool MTriggerReadings::screenToStage(MPointF& point)
{
    if (!loadedStage())
        return false;
    g_system->screenToStage(point);
    return true;
}

MBG* MTriggerReadings::backgroundElement(int id)
{
    const int index = g_system ? g_system->findBGByID(id) : -1;
    return index >= 0 ? g_system->stage->bgDef->elements->itemAt(index) : nullptr;
}

MAnimations* MTriggerReadings::stageAnimations()
{
    const MStage* s = loadedStage();
    return s && s->bgDef ? s->bgDef->animations : nullptr;
}

} // namespace Engine
