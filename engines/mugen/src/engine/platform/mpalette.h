#pragma once

#include "mugenglobal.h"

#include "engine/platform/mdrawbitmap.h"

#include <cstdint>

namespace Engine {

// Four bytes red, green, blue, alpha.
struct MHiColor
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

// One palette (plain data, kept by value in the set's map): a colour array, or a palette
// bitmap of 256 x 1 pixels of 32 bits.
struct MPalette
{
    enum Flag : unsigned { CopyColors = 0x1, TakeColors = 0x2, KeepColors = 0x8 };

    MPalette() = default;
    // From `count` colours (at most 256 are used): a palette bitmap, which the palette owns,
    // unless KeepColors keeps the array. Without memory or bitmap the palette has no data.
    MPalette(MHiColor* colors, unsigned count, unsigned flags);
    // Refers to an existing bitmap without owning it.
    MPalette(void* bitmap, unsigned count);

    // The palette bitmap: the palette's own, or one made for a draw from the colour array
    // (entries past the colours transparent black); empty without data.
    MDrawBitmap bitmap() const;
    // The colours of an array palette, or null.
    const MHiColor* colors() const { return m_isBitmap ? nullptr : static_cast<const MHiColor*>(m_data); }
    // Releases what the palette owns.
    void destroy();

    static void linkOnMainThread(MPalette& destination, const MPalette& source);

    std::uint32_t m_colorCount = 0;
    std::uint8_t m_owned = 0;
    std::uint8_t m_isBitmap = 0;
    void* m_data = nullptr;
};

} // namespace Engine
