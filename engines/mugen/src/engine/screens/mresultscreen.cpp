// The survival results screen: the human team posing on the stage and the win count text.
#include "engine/screens/mresultscreen.h"

#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/screens/mfightscreenteams.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mscreenloop.h"
#include "engine/screens/mversusscreen.h"
#include "engine/support/mlogger.h"

#include <new>

namespace Engine {

namespace {

constexpr int c_losePose = 170;
constexpr int c_winPose = 180;

MResultData* dataOf(MCommonLoop* loop)
{
    return static_cast<MResultData*>(loop->data);
}

bool init(MCommonLoop* loop)
{
    dataOf(loop)->init(*g_system);
    MLogger::log("Result screen init\n");
    return true;
}

bool deinit(MCommonLoop* loop)
{
    delete dataOf(loop);
    loop->data = nullptr;
    MLogger::log("End of result screen loop\n");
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
    if (!loop->ended && loop->frameCount == g_system->motif->survivalScreen.showTime)
        endScreen(*loop, loop->fadeOutTime);
    g_system->halveGroupPalettes();
    return true;
}

void render(const MResultData& data, int layer)
{
    const MGameSystem& game = *g_system;
    const MMenuItem& item = game.motif->survivalScreen.winsText;
    if ((item.layer == 0) != (layer == 0))
        return;
    char text[255];
    MVersusData::matchText(item.text, data.wins, text, sizeof text);
    MMenuItem shown = item;
    shown.externalText = text;
    shown.update(game.sysExplods, game.motifSprites, game.motifAnimations, game.motifFonts, MPointF{0, 0},
                 MPointF{1, 1}, true);
}

void renderLayer0(MCommonLoop* loop)
{
    render(*dataOf(loop), 0);
}

void renderLayer1(MCommonLoop* loop)
{
    render(*dataOf(loop), 1);
}

} // namespace

void MResultData::init(MGameSystem& game)
{
    const int side = game.survivalSide;
    if (side >= 1 && side <= 2) {
        MFightScreenTeams fight;
        game.fightScreenTeams(fight);
        wins = fight.teams[side - 1].wins;
    }
    pose.init(game, poseFor(wins, game.motif->survivalScreen.roundsToWin), true);
}

int MResultData::poseFor(int wins, int roundsToWin)
{
    return wins < roundsToWin ? c_losePose : c_winPose;
}

bool resultCommonLoop(MCommonLoop& loop)
{
    auto* data = new (std::nothrow) MResultData();
    if (!data)
        return false;
    const MSurvivalScreen& screen = g_system->motif->survivalScreen;
    loop.id = MCommonLoop::Result;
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
