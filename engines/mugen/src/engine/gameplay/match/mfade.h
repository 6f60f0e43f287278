#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

// A fade of the whole picture: a palette fade darkens through the graphics system's
// palette effect, a band fade closes black bands from the top and bottom edges.
class MFade
{
public:
    enum Kind { None = 0, Palette = 1, Band = 2 };

    void start(Kind kind, bool fadeOut, int length, int param);
    void reset();
    // One tick; a fade whose ticks are used up ends here.
    void update(bool advance);
    // Draws a band fade.
    void render() const;

    std::int32_t kind = None;
    bool fadingOut = false;
    std::int32_t length = 0;
    // Band fade: extent of the graded border in pixels.
    std::int32_t param = 0;
    std::int32_t tick = 0;
    // Darkness 0..1 of the current tick.
    float amount = 0;
};

} // namespace Engine
