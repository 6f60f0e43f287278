// The win screen: the human team's players in their win pose on the darkened stage, with
// the screenpack's win text.
#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mposescreen.h"
#include "engine/screens/mscreenloop.h"
#include "engine/support/mlogger.h"

namespace Engine {

namespace {

constexpr int c_winPose = 180;

constexpr auto dataOf = &screenData<MPoseData>;

bool init(MCommonLoop* loop)
{
    dataOf(loop)->init(*g_system, c_winPose, true);
    MLogger::log("Win screen init\n");
    return true;
}

bool deinit(MCommonLoop* loop)
{
    freeScreenData<MPoseData>(loop);
    MLogger::log("End of win screen loop\n");
    return true;
}

bool postInput(MCommonLoop* loop)
{
    MPoseData::endOnInput(*loop);
    return true;
}

bool postFrame(MCommonLoop* loop)
{
    // The equality makes the timed end fire on a single frame. The fade-out time comes from the
    // loop, which got it in winCommonLoop.
    if (!loop->ended && loop->frameCount == g_system->motif->winScreen.poseTime)
        endScreen(*loop, loop->fadeOutTime);
    // Stands outside the check, so the palettes are handled on each frame, also after the screen
    // has been ended.
    g_system->halveGroupPalettes();
    return true;
}

// The text belongs to one pass: layer 0 to the first, any other layer to the second.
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
    const MWinScreen& screen = g_system->motif->winScreen;
    if (!startScreenLoop<MPoseData>(loop, MCommonLoop::Win, screen.fadeInTime, screen.fadeOutTime,
                                    {&init, &deinit, &postInput, &postFrame, &renderLayer0, &renderLayer1}))
        return false;
    // Set after startScreenLoop has returned, so that nothing done there can overwrite it; after a
    // failed start it is left as it was.
    loop.matchAssets = true;
    return true;
}

} // namespace Engine
