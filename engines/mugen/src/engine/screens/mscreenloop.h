#pragma once

#include "mugenglobal.h"

#include "engine/flow/mcommonloop.h"

#include <new>

namespace Engine {

// The buttons that confirm on the screens around a match (a to start).
constexpr int c_confirmButtons = 0xFF0;

// The screen ends with a fade-out of the ticks: the loop runs that many more frames.
void endScreen(MCommonLoop& loop, int fadeOut);
// True while the screen is ending; Escape or a quit request then cuts the countdown to 0.
bool screenEnding(MCommonLoop& loop);

// A screen's callbacks, in the common loop's order; a null one is skipped.
struct MScreenHooks
{
    MCommonLoop::Callback init;
    MCommonLoop::Callback deinit;
    MCommonLoop::Callback postInput;
    MCommonLoop::Callback postFrame;
    MCommonLoop::RenderCallback postRenderLayer0;
    MCommonLoop::RenderCallback postRenderLayer1;
};

// Fills the zeroed loop for a screen: its id, record, fades and callbacks; every screen runs
// at 60 ticks a second at scale 1 and reloads the motif.
void fillScreenLoop(MCommonLoop& loop, MCommonLoop::ID id, void* data, int fadeInTime, int fadeOutTime,
                    const MScreenHooks& hooks);

// The screen's own record, as its factory allocated it.
template <typename Data>
Data* screenData(MCommonLoop* loop)
{
    return static_cast<Data*>(loop->data);
}

// Frees the screen's own record (its deinit's last step).
template <typename Data>
void freeScreenData(MCommonLoop* loop)
{
    delete screenData<Data>(loop);
    loop->data = nullptr;
}

// A screen's factory: allocates its record and fills the loop; false when out of memory.
template <typename Data>
bool startScreenLoop(MCommonLoop& loop, MCommonLoop::ID id, int fadeInTime, int fadeOutTime,
                     const MScreenHooks& hooks)
{
    auto* data = new (std::nothrow) Data();
    if (!data)
        return false;
    fillScreenLoop(loop, id, data, fadeInTime, fadeOutTime, hooks);
    return true;
}

} // namespace Engine
