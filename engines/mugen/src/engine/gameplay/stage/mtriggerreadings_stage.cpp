// What the state language reads of the stage and its camera.
#include "engine/flow/mtriggerreadings.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/background/mbg.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"

namespace Engine {

namespace {

// The loaded stage of the running game; null without one.
const MStage* loadedStage()
{
    return g_system && g_system->stageLoaded() && g_system->camera ? g_system->stage : nullptr;
}

const MCamera* stageCamera()
{
    return loadedStage() ? g_system->camera : nullptr;
}

} // namespace

bool MTriggerReadings::camera(float& x, float& y, float& zoom)
{
    const MCamera* c = stageCamera();
    if (!c)
        return false;
    x = c->cameraX;
    y = c->cameraY;
    zoom = c->zoom;
    return true;
}

bool MTriggerReadings::cameraOriginX(float& x)
{
    const MCamera* c = stageCamera();
    if (c)
        x = c->cameraX;
    return c != nullptr;
}

bool MTriggerReadings::stageCoordinateWidth(double& width)
{
    const MStage* s = loadedStage();
    if (s)
        width = s->localWidth;
    return s != nullptr;
}

bool MTriggerReadings::stageVerticalOffset(float& offset)
{
    const MCamera* c = stageCamera();
    if (c)
        offset = float(c->groundY);
    return c != nullptr;
}

bool MTriggerReadings::stageText(int selector, const char*& text)
{
    const MStage* s = loadedStage();
    if (!s)
        return false;
    switch (selector) {
    case 0:
        text = s->name;
        return true;
    case 1:
        text = s->displayName;
        return true;
    case 4:
        text = s->author;
        return true;
    default:
        return false;
    }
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
    return index < 0 ? nullptr : g_system->stage->bgDef->elements->itemAt(index);
}

MAnimations* MTriggerReadings::stageAnimations()
{
    const MStage* s = loadedStage();
    return s && s->bgDef ? s->bgDef->animations : nullptr;
}

} // namespace Engine
