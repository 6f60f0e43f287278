/*
 * Fills in the loop record a screen starts from and later marks that screen as ending. endScreen
 * sets ended and the countdown in the loop, and screenEnding reads both on later calls.
 */
#include "engine/screens/mscreenloop.h"

#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"

namespace Engine {

namespace {

constexpr int c_escapeKey = 0x01000000;

} // namespace

void endScreen(MCommonLoop& loop, int fadeOut)
{
    loop.ended = true;
    loop.endCountdown = fadeOut;
    if (g_system)
        g_system->fade(true, fadeOut);
}

bool screenEnding(MCommonLoop& loop)
{
    if (!loop.ended || loop.endCountdown <= 0)
        return false;
    // The call that cuts the countdown still returns true; later calls return false although ended
    // stays set.
    if (loop.keyboardKey == c_escapeKey || g_quit)
        loop.endCountdown = 0;
    return true;
}

void fillScreenLoop(MCommonLoop& loop, MCommonLoop::ID id, void* data, int fadeInTime, int fadeOutTime,
                    const MScreenHooks& hooks)
{
    loop.id = id;
    loop.data = data;
    loop.ticksPerSecond = 60;
    loop.reloadMotif = true;
    loop.fadeInTime = fadeInTime;
    loop.fadeOutTime = fadeOutTime;
    loop.scale = 1.0f;
    loop.init = hooks.init;
    loop.deinit = hooks.deinit;
    loop.postInput = hooks.postInput;
    loop.postFrame = hooks.postFrame;
    loop.postRenderLayer0 = hooks.postRenderLayer0;
    loop.postRenderLayer1 = hooks.postRenderLayer1;
}

} // namespace Engine
