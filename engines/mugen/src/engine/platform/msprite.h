#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"

#include <cstdint>

namespace Engine {

// One sprite of a sprite set: its draw size, axis and data, by kind.
struct MSprite
{
    enum DataType : std::uint16_t {
        Raw = 0,
        Bitmap = 1,
        RLE8 = 2,
        RLE5 = 3,
        LZ5 = 4,
        PNG8 = 5,
        PNG24 = 6,
        PNG32 = 7,
        Invalid = 8,
    };
    static constexpr std::uint16_t OwnsData = 0x100;

    DataType dataType() const { return DataType(m_storage & 0xFF); }
    // The bitmap to draw (a QImage in painter mode, a KV::Texture in OpenGL mode); null when
    // the sprite holds none.
    void* bitmap() const { return dataType() == Bitmap ? m_data : nullptr; }

    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    MPoint m_axis;
    std::uint16_t m_depth = 8;
    std::uint16_t m_storage = Invalid;
    std::uint32_t m_dataLength = 0;
    void* m_data = nullptr;
    std::int32_t m_palette = -1;
    float m_scaleX = 1;
    float m_scaleY = 1;
    // Left, top, right, bottom of the sprite in its bitmap, as fractions of the bitmap.
    float m_texCoords[4] = {0, 0, 1, 1};
};

// Four bytes red, green, blue, alpha.
struct MHiColor
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

// One palette: its colours as an array, or a palette bitmap (256 x 1, 32 bits).
struct MPalette
{
    // The bitmap, or null for a colour array.
    void* bitmap() const { return m_isBitmap ? m_data : nullptr; }
    // The colours of an array palette, or null.
    const MHiColor* colors() const { return m_isBitmap ? nullptr : static_cast<const MHiColor*>(m_data); }

    std::uint32_t m_colorCount = 0;
    std::uint8_t m_owned = 0;
    std::uint8_t m_isBitmap = 0;
    void* m_data = nullptr;
};

} // namespace Engine
