// The game block's fade: started by the screens and the round logic, run by the common loop.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/match/mfade.h"

namespace Engine {

void MGameSystem::fade(bool fadeOut, int length)
{
    // noFades stops only the start of a fade; resetting, updating and drawing one that is already
    // running still go on.
    if (!noFades && screenFade)
        screenFade->start(MFade::Palette, fadeOut, length, 0);
}

void MGameSystem::fade(bool fadeOut, int length, int param)
{
    if (!noFades && screenFade)
        screenFade->start(MFade::Band, fadeOut, length, param);
}

void MGameSystem::resetFade()
{
    if (screenFade)
        screenFade->reset();
}

// Goes through fade, so it does nothing under noFades, and code waiting on fadeRunning then has no
// new fade to wait for.
void MGameSystem::startFadeIn(int ticks)
{
    fade(false, ticks);
}

bool MGameSystem::fadeRunning() const
{
    return screenFade && screenFade->kind != MFade::None;
}

float MGameSystem::fadeAmount() const
{
    return screenFade ? screenFade->amount : 0.0f;
}

void MGameSystem::updateFade()
{
    if (screenFade)
        screenFade->update(true);
}

void MGameSystem::renderBandFade()
{
    // Only the Band kind is drawn here; a running Palette fade passes through without a call to
    // render.
    if (screenFade && screenFade->kind == MFade::Band)
        screenFade->render();
}

} // namespace Engine
