#pragma once

#include "mugenglobal.h"

namespace Engine {

class MGameSystem;
class MPlayer;
struct MCommonLoop;

// The win and continue screens' state: the human team's players posing on the stage, and
// the continue screen's choice.
struct MPoseData
{
    MPlayer* firstPlayer;
    MPlayer* secondPlayer;
    bool yesSelected;

    // The shown team's players into the pose, standing 50 (at width 320) either side of the
    // camera and facing each other; the other team's players leave play. The win screen
    // brings its players back into play.
    void init(MGameSystem& game, int pose, bool activate);
    // The side whose confirm presses count.
    static bool sideCounts(const MGameSystem& game, int inputPlayer);
    // The win and result screens' input: Escape, or a confirm press of the side that counts,
    // ends the screen with its fade-out.
    static void endOnInput(MCommonLoop& loop);
};

} // namespace Engine
