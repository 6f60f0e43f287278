// The win screen: the human team's players in their win pose on the darkened stage, with
// the screenpack's win text.
#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mposescreen.h"
#include "engine/screens/mscreenloop.h"
#include "engine/support/mlogger.h"

#include <new>

namespace Engine {

namespace {

constexpr int c_winPose = 180;

MPoseData* dataOf(MCommonLoop* loop)
{
    return static_cast<MPoseData*>(loop->data);
}

bool init(MCommonLoop* loop)
{
    dataOf(loop)->init(*g_system, c_winPose, true);
    MLogger::log("Win screen init\n");
    return true;
}

bool deinit(MCommonLoop* loop)
{
    delete dataOf(loop);
    loop->data = nullptr;
    MLogger::log("End of win screen loop\n");
    return true;
}

bool postInput(MCommonLoop* loop)
{
    if (screenEnding(*loop) || loop->ended)
        return true;
    const bool confirmed = (loop->buttons & c_confirmButtons) && MPoseData::sideCounts(*g_system, loop->inputPlayer);
    if (loop->escape || confirmed)
        endScreen(*loop, loop->fadeOutTime);
    return true;
}

bool postFrame(MCommonLoop* loop)
{
    if (!loop->ended && loop->frameCount == g_system->motif->winScreen.poseTime)
        endScreen(*loop, loop->fadeOutTime);
    g_system->halveGroupPalettes();
    return true;
}

void render(int layer)
{
    const MGameSystem& game = *g_system;
    const MMenuItem& text = game.motif->winScreen.winText;
    if ((text.layer == 0) != (layer == 0))
        return;
    text.update(game.sysExplods, game.motifSprites, game.motifAnimations, game.motifFonts, MPointF{0, 0},
                MPointF{1, 1}, true);
}

void renderLayer0(MCommonLoop*)
{
    render(0);
}

void renderLayer1(MCommonLoop*)
{
    render(1);
}

} // namespace

bool winCommonLoop(MCommonLoop& loop)
{
    auto* data = new (std::nothrow) MPoseData();
    if (!data)
        return false;
    const MWinScreen& screen = g_system->motif->winScreen;
    loop.id = MCommonLoop::Win;
    loop.data = data;
    loop.ticksPerSecond = 60;
    loop.reloadMotif = true;
    loop.matchAssets = true;
    loop.fadeInTime = screen.fadeInTime;
    loop.fadeOutTime = screen.fadeOutTime;
    loop.scale = 1.0f;
    loop.init = &init;
    loop.deinit = &deinit;
    loop.postInput = &postInput;
    loop.postFrame = &postFrame;
    loop.postRenderLayer0 = &renderLayer0;
    loop.postRenderLayer1 = &renderLayer1;
    return true;
}

} // namespace Engine
