#pragma once

#include "kv/kvglobal.h"

#include <cstdint>

namespace KV {

// One colour without alpha: red, green, blue bytes in that order.
struct RGB
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    constexpr RGB() = default;
    constexpr RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) : red(r), green(g), blue(b) {}

    constexpr bool operator==(const RGB& o) const { return red == o.red && green == o.green && blue == o.blue; }
    constexpr bool operator!=(const RGB& o) const { return !(*this == o); }
};

// One palette entry: red, green, blue, alpha bytes in that order (a palette is 256 of them,
// stored as 1024 bytes).
struct RGBA
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    constexpr RGBA() = default;
    // From 0xAARRGGBB.
    constexpr explicit RGBA(std::uint32_t argb)
        : red(std::uint8_t(argb >> 16)), green(std::uint8_t(argb >> 8)), blue(std::uint8_t(argb)),
          alpha(std::uint8_t(argb >> 24)) {}
    constexpr RGBA(const RGB& c) : red(c.red), green(c.green), blue(c.blue), alpha(255) {}
    constexpr RGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : red(r), green(g), blue(b), alpha(a) {}

    void fromRGB(const RGB& c) { red = c.red; green = c.green; blue = c.blue; alpha = 255; }
    constexpr RGB toRGB() const { return RGB(red, green, blue); }
    // As 0xAARRGGBB (QRgb).
    constexpr std::uint32_t toArgb() const
    {
        return std::uint32_t(alpha) << 24 | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | blue;
    }

    constexpr bool operator==(const RGBA& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const RGBA& o) const { return !(*this == o); }
};

static_assert(sizeof(RGB) == 3, "RGB is stored as three bytes");
static_assert(sizeof(RGBA) == 4, "RGBA is stored as four bytes");

} // namespace KV
