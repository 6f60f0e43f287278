/*
 * Sets up the human side's two players in a pose around the camera and lets input end the screen
 * they stand on. init picks the players by humanSide and takes the other side out of play before
 * it brings in and places its own. endOnInput weighs the loop's input with sideCounts and hands
 * over to endScreen.
 */
#include "engine/screens/mposescreen.h"

#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/screens/mscreenloop.h"

namespace Engine {

namespace {

constexpr int c_humanComparison = 1;

void bringIntoPlay(MGameSystem& game, MPlayer& player, int slot)
{
    if (player.active)
        return;
    player.active = true;
    if (game.playerList)
        game.playerList->usePlayer(slot, true);
}

void pose(MPlayer& player, int state, double x)
{
    player.reset();
    player.changeState(state);
    player.pos.x = x;
}

} // namespace

void MPoseData::init(MGameSystem& game, int state, bool activate)
{
    // Side 2's players are 2 and 4, side 1's 1 and 3 (slots from 1).
    const bool second = game.humanSide == 2;
    const int shown[2] = {second ? 2 : 1, second ? 4 : 3};
    const int hidden[2] = {second ? 1 : 2, second ? 3 : 4};
    firstPlayer = game.playerAt(shown[0] - 1);
    secondPlayer = game.playerAt(shown[1] - 1);
    for (const int slot : hidden) {
        MPlayer* player = game.playerAt(slot - 1);
        if (player && player->active && game.playerList)
            game.playerList->usePlayer(slot, false);
    }
    if (activate) {
        if (firstPlayer)
            bringIntoPlay(game, *firstPlayer, shown[0]);
        if (secondPlayer)
            bringIntoPlay(game, *secondPlayer, shown[1]);
    }
    if (!firstPlayer)
        return;
    const double cameraX = game.cameraPositionX();
    pose(*firstPlayer, state, cameraX);
    // A lone player stays at the camera's x.
    if (!secondPlayer)
        return;
    // 50 at width 320, 100 at 640. With the first player facing 1 at width 320, he ends 50 left of
    // the camera and the second 50 right.
    const double d = game.gameCoord.width * 50 / 320;
    pose(*secondPlayer, state, cameraX + firstPlayer->facing * d);
    if (secondPlayer->facing == firstPlayer->facing) {
        secondPlayer->facing = -firstPlayer->facing;
        secondPlayer->updateFacingDirection();
    }
    firstPlayer->pos.x -= d * firstPlayer->facing;
}

bool MPoseData::sideCounts(const MGameSystem& game, int inputPlayer)
{
    // With humanSide 1 a press of either player counts; with 2 only that of inputPlayer 1, which
    // counts from 0.
    return game.humanSide == c_humanComparison || inputPlayer + 1 == game.humanSide;
}

void MPoseData::endOnInput(MCommonLoop& loop)
{
    // screenEnding must be called even now, as it also cuts the countdown on Escape. The test of
    // ended covers a countdown already at 0, so the fade is not started again.
    if (screenEnding(loop) || loop.ended)
        return;
    const bool confirmed = (loop.buttons & c_confirmButtons) && sideCounts(*g_system, loop.inputPlayer);
    if (loop.escape || confirmed)
        endScreen(loop, loop.fadeOutTime);
}

} // namespace Engine
