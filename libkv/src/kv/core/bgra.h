#pragma once

#include <cstdint>

namespace KV {

// One 32-bit pixel (QRgb, 0xAARRGGBB) spelled byte by byte in memory order.
struct BGRA
{
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t alpha = 0;

    constexpr BGRA() = default;
    constexpr explicit BGRA(std::uint32_t argb)
        : blue(std::uint8_t(argb)), green(std::uint8_t(argb >> 8)), red(std::uint8_t(argb >> 16)),
          alpha(std::uint8_t(argb >> 24)) {}

    constexpr std::uint32_t toArgb() const
    {
        return std::uint32_t(alpha) << 24 | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | blue;
    }
};

static_assert(sizeof(BGRA) == 4, "BGRA is one 32-bit pixel");

} // namespace KV
