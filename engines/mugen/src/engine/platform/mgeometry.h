#pragma once

#include "mugenglobal.h"

#include <cstdint>

// The emulator's geometry and colour values.
namespace Engine {

// Corners inclusive: the width is x2 - x1 + 1.
struct MRect
{
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
};

struct MRectF
{
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
};

struct MPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct MPointF
{
    float x = 0;
    float y = 0;
};

struct MVector3
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};

struct MVector3F
{
    float x = 0;
    float y = 0;
    float z = 0;
};

struct MSize
{
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Red in bits 0-7, green in 8-15, blue in 16-23; the upper byte is ignored.
using MColor = std::uint32_t;

constexpr MColor mColor(unsigned red, unsigned green, unsigned blue)
{
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}
constexpr unsigned mRed(MColor c) { return c & 0xFF; }
constexpr unsigned mGreen(MColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned mBlue(MColor c) { return (c >> 16) & 0xFF; }

} // namespace Engine
