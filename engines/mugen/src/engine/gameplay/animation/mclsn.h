#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"

#include <cstdint>

namespace Engine {

struct MCLSNs;

// One collision box in its owner's space (x forward when facing right, y down), corners
// ordered: x1 <= x2, y1 <= y2, z1 <= z2. Boxes without depth have z1 = z2 = 0.
struct MCLSN
{
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    std::int32_t z1 = 0;
    std::int32_t z2 = 0;

    // Whether this box overlaps a box of `other`, whose owner stands at `offset` from this
    // box's owner; touching edges count. Null or empty sets never collide.
    bool collideFacingRight(const MCLSNs* other, MVector3 offset) const;
    bool collideFacingLeft(const MCLSNs* other, MVector3 offset) const;
    // This owner faces left, the other right.
    bool collideOppositeFacing(const MCLSNs* other, MVector3 offset) const;
};

} // namespace Engine
