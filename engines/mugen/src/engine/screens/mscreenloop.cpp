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
    if (loop.keyboardKey == c_escapeKey || g_quit)
        loop.endCountdown = 0;
    return true;
}

} // namespace Engine
