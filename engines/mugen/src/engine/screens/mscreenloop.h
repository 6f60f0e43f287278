#pragma once

#include "mugenglobal.h"

namespace Engine {

struct MCommonLoop;

// The buttons that confirm on the screens around a match (a to start).
constexpr int c_confirmButtons = 0xFF0;

// The screen ends with a fade-out of the ticks: the loop runs that many more frames.
void endScreen(MCommonLoop& loop, int fadeOut);
// True while the screen is ending; Escape or a quit request then cuts the countdown to 0.
bool screenEnding(MCommonLoop& loop);

} // namespace Engine
