#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <cstdint>

namespace KV {

// The entry nearestColor finds in a palette of 256 colours, an opaque pixel compared with
// eight entries at a time.
class KV_EXPORT NearestColourSearch
{
public:
    // The palette must outlive the search.
    explicit NearestColourSearch(const RGBA* palette);

    unsigned char operator()(std::uint32_t argb) const;

private:
    const RGBA* m_palette;
    // Each entry's red and green, then its blue and alpha, side by side.
    alignas(16) std::int16_t m_redGreen[512];
    alignas(16) std::int16_t m_blueAlpha[512];
};

} // namespace KV
