#pragma once

#include "mugenglobal.h"

namespace Engine {

// The player-facing game settings. The first twelve ints follow the twelve items of the
// options screen's main menu.
struct MOptions
{
    int difficulty;
    int lifePercent;
    // Round time in counts, -1 none.
    int timeLimit;
    // Match speed steps: the match runs at the game speed + 5 * speed ticks per second.
    int speed;
    // Whole percent; -1 off, 101 maximum.
    int masterPercent;
    int wavPercent;
    int bgmPercent;
    int inputItem;
    int teamItem;
    // 0 load, 1 save.
    int loadSaveChoice;
    int defaultsItem;
    int returnItem;
    // Per player one int per input-menu item; item 1 is the joystick type.
    int inputValues[2][5];
    int team1VS2Life;
    int teamLoseOnKO;
};

} // namespace Engine
