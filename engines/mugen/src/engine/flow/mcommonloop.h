#pragma once

#include "mugenglobal.h"

namespace Engine {

class MBGDef;
class MBGM;
class MStoryboard;

// The record every screen runs in: a screen's factory fills timing, background, music and
// callbacks; the game flow does input, music, backgrounds, fades, the fight frame and
// drawing around them. The record is all zeros when a factory runs.
struct MCommonLoop
{
    enum ID : int {
        None = 0,
        ModeSelect = 1,
        CharSelect = 2,
        Options = 3,
        Match = 4,
        Victory = 5,
        Win = 6,
        Result = 7,
        Continue = 8,
        Versus = 9,
        Storyboard = 10,
    };
    using Callback = bool (*)(MCommonLoop*);
    using RenderCallback = void (*)(MCommonLoop*);

    // Frame phases: 0 frame start, 1..6 the fight frame, 7 post-frame, 8 frame complete.
    int phase;
    // The 0-based player slot whose state machine runs next (phases 2..4).
    int slot;
    ID id;
    // The screen's own record, allocated by its factory and freed by its deinit callback.
    void* data;
    int palGroup[5];
    int ticksPerSecond;
    bool reloadMotif;
    bool matchAssets;
    int fadeInTime;
    int fadeOutTime;
    MBGDef* screenBG;
    float scale;
    MBGM* bgm;
    MStoryboard* storyboard;
    bool ended;
    // Frames still run after ended, normally the fade-out time.
    int endCountdown;
    const int (*keyTables)[13];
    unsigned keyTableCount;
    int keyboardKey;
    int joystickKey;
    // The last key taken from the input buffer this frame, its button bits and its player.
    int lastKey;
    int buttons;
    int inputPlayer;
    bool escape;
    int frameCount;
    int idleTicks;
    int startTick;
    Callback init;
    Callback deinit;
    Callback postInput;
    Callback postFrame;
    RenderCallback postRenderLayer0;
    RenderCallback postRenderLayer1;
};

} // namespace Engine
