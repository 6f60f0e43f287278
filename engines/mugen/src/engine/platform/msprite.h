#pragma once

#include "mugenglobal.h"

#include "engine/platform/mdrawbitmap.h"
#include "engine/platform/mgeometry.h"

#include <cstdint>

namespace Engine {

// One sprite of a sprite set (plain data, kept by value in the set's map): its draw size,
// axis and data by kind. A sprite owns its data only with the owner bit; links share it.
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

    // Load flags of the constructor; bits 8 to 16 give the padding index + 1 (0 stretches).
    enum LoadFlag : unsigned {
        CopyData = 0x1,
        TakeData = 0x2,
        DecodeNow = 0x4,
        KeepData = 0x8,
    };

    MSprite() = default;
    // From `length` bytes of `type`: compressed kinds start with a 32-bit size and are
    // decoded into the image's own size; raw pixels become a bitmap. Every size is checked
    // against the data; a sprite that fails has no data.
    MSprite(void* data, std::uint32_t length, DataType type, MSize size, unsigned depth, MPoint axis, MRect rect,
            unsigned flags);

    DataType dataType() const { return DataType(m_storage & 0xFF); }
    bool ownsData() const { return m_storage & OwnsData; }
    bool hasData() const { return m_data && dataType() != Invalid; }
    // The bitmap to draw (a QImage in painter mode, a KV::Texture in OpenGL mode): the
    // sprite's own, or one made for the draw from raw pixels or from compressed data decoded
    // into the decompression buffer; empty when there is none.
    MDrawBitmap bitmap() const;
    // The sprite's own bitmap, null for data of any other kind.
    void* storedBitmap() const { return dataType() == Bitmap ? m_data : nullptr; }

    // Makes the bitmap from raw pixels of `size`, shrunk to the largest texture side when
    // needed; releases the pixels afterwards when owned.
    void createBitmap(std::uint8_t* pixels, MSize size, bool owned, unsigned fill);
    // The running game's "forcepot": the pixels padded with fill - 1, or stretched for fill
    // 0, to powers of two on each side; size becomes that. Null when out of memory.
    std::uint8_t* toPowerOfTwo(std::uint8_t* pixels, MSize& size, unsigned fill);
    // Releases what the sprite owns.
    void destroy();

    // The destination shares the source's data, without the owner bit.
    static void linkOnMainThread(MSprite& destination, const MSprite& source);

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

// Whether a sprite of that size and depth has a byte size that fits 32 bits; the size.
bool spriteBytes(MSize size, unsigned depth, std::uint32_t& bytes);

} // namespace Engine
