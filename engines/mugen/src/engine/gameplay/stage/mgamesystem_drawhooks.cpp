// What the graphics system asks of the running game: its frame's drawing and whether one is
// due, its answer to a resize and the stage's floor shadows.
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

// Frames reach a game that has started and whose loop runs, or still counts down its end.
bool gameFrameDue()
{
    return g_system && MGameSystem::initied() && (!g_system->loop.ended || g_system->loop.endCountdown != 0);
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
    MGraphicsSystem::s_frameDue = bound ? gameFrameDue : nullptr;
    MGraphicsSystem::s_resized = bound ? resizeGame : nullptr;
    MGraphicsSystem::s_stageShadow = bound ? stageShadow : nullptr;
}

} // namespace Engine
