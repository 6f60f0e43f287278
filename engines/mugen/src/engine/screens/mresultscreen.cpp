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

namespace Engine {

namespace {

constexpr int c_losePose = 170;
constexpr int c_winPose = 180;

// The record behind loop->data, valid from resultCommonLoop until deinit frees it.
constexpr auto dataOf = &screenData<MResultData>;

bool init(MCommonLoop* loop)
{
    dataOf(loop)->init(*g_system);
    MLogger::log("Result screen init\n");
    return true;
}

bool deinit(MCommonLoop* loop)
{
    freeScreenData<MResultData>(loop);
    MLogger::log("End of result screen loop\n");
    return true;
}

bool postInput(MCommonLoop* loop)
{
    MPoseData::endOnInput(*loop);
    return true;
}

bool postFrame(MCommonLoop* loop)
{
    // Tested for equality, so the timeout ends the screen on that one frame; if input has ended it
    // earlier, the running fade is left alone.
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
    // The motif's item stays as loaded: the copy takes the finished text, and both it and the
    // buffer last only for this call.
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
    // Counts from 1. For any other value wins keeps the 0 that startScreenLoop's allocation gave
    // it, and the pose is still set up.
    const int side = game.survivalSide;
    if (side >= 1 && side <= 2) {
        MFightScreenTeams fight;
        game.fightScreenTeams(fight);
        wins = fight.teams[side - 1].wins;
    }
    // Comes after the wins, which pick the pose.
    pose.init(game, poseFor(wins, game.motif->survivalScreen.roundsToWin), true);
}

int MResultData::poseFor(int wins, int roundsToWin)
{
    // With roundsToWin 5, 4 wins give 170 and 5 give 180.
    return wins < roundsToWin ? c_losePose : c_winPose;
}

bool resultCommonLoop(MCommonLoop& loop)
{
    const MSurvivalScreen& screen = g_system->motif->survivalScreen;
    // The hooks go by position and must keep the order of MScreenHooks. When the allocation fails
    // the loop is left untouched.
    if (!startScreenLoop<MResultData>(loop, MCommonLoop::Result, screen.fadeInTime, screen.fadeOutTime,
                                      {&init, &deinit, &postInput, &postFrame, &renderLayer0, &renderLayer1}))
        return false;
    loop.matchAssets = true;
    return true;
}

} // namespace Engine
