// What the graphics system asks of the running game: its frame's drawing, its answer to a
// resize and the stage's floor shadows.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/stage/mstage.h"
#include "engine/platform/mgraphicssystem.h"

namespace Engine {

namespace {

void drawGame()
{
    if (g_system)
        g_system->commonLoopRender();
}

void resizeGame()
{
    if (g_system)
        g_system->resized();
}

bool stageShadow(MGraphicsSystem::ShadowInfo& shadow)
{
    if (!g_system || !g_system->drawShadows || !g_system->stageLoaded())
        return false;
    const MStage& stage = *g_system->stage;
    shadow.enabled = true;
    shadow.intensity = stage.shadowIntensity;
    shadow.color = mColor(stage.shadowColor[0], stage.shadowColor[1], stage.shadowColor[2]);
    shadow.yscale = stage.shadowYScale;
    shadow.xshear = stage.shadowXShear;
    shadow.fadeStart = stage.shadowFadeRange[0];
    shadow.fadeEnd = stage.shadowFadeRange[1];
    shadow.reflectionIntensity = stage.reflectionIntensity;
    shadow.groundLine = float(g_system->currentStageView().groundY);
    return true;
}

} // namespace

void MGameSystem::bindGraphics(bool bound)
{
    MGraphicsSystem::s_drawFrame = bound ? drawGame : nullptr;
    MGraphicsSystem::s_resized = bound ? resizeGame : nullptr;
    MGraphicsSystem::s_stageShadow = bound ? stageShadow : nullptr;
}

} // namespace Engine
