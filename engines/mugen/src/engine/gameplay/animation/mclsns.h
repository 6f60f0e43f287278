#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/animation/mclsn.h"
#include "engine/platform/mgeometry.h"

#include <cstdint>

namespace Engine {

// A box set of one animation element, shared by the elements that inherit it and freed with
// its last reference. `count` is the capacity the group announced, `filled` the boxes read.
struct MCLSNs
{
    std::int32_t count;
    MCLSN* boxes;
    std::int32_t filled;
    std::int32_t refCount;

    // A set of `capacity` zeroed boxes with one reference; null when memory runs out.
    static MCLSNs* create(unsigned capacity);
    void addReference() { ++refCount; }
    void release();
    // False when the set is full.
    bool append(const MCLSN& box);

    // Whether some box of `a` overlaps some box of `b`; `offset` is b's owner from a's. A set
    // faces left when its flag is set. Null or empty sets never collide.
    static bool isColliding(bool aFacesLeft, const MCLSNs* a, bool bFacesLeft, const MCLSNs* b, MVector3 offset);

    // Outlines every box subtractively in dark grey, then outlines it (or, with fill, fills
    // it) additively in `color`, at the owner's screen position, scaled and faced.
    void draw(MPointF position, MPointF scale, MColor color, int facing, bool fill) const;

    MCLSNs() = delete;
};

} // namespace Engine
