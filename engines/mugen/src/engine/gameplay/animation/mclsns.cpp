/*
 * Builds, shares, tests and draws reference-counted box sets. create() returns a set holding one
 * reference, append() fills it up to its capacity, and the release() that drops the last reference
 * frees it. isColliding() chooses a single-box test from the two facings; it and draw() look only
 * at the filled boxes, not at the capacity.
 */
#include "mclsns.h"

#include "engine/platform/mgraphicssystem.h"
#include "engine/support/mmemory.h"
#include "engine/support/saturated.h"

namespace Engine {

MCLSNs* MCLSNs::create(unsigned capacity)
{
    auto* set = static_cast<MCLSNs*>(MMemory::alloc(sizeof(MCLSNs)));
    if (!set)
        return nullptr;
    // A zero capacity still gets its (empty) array, so that a set always has one.
    set->boxes = static_cast<MCLSN*>(MMemory::allocArray(capacity ? capacity : 1, sizeof(MCLSN)));
    // Without its array the set is useless, so the header goes back too and the caller sees one
    // plain failure.
    if (!set->boxes) {
        MMemory::free(set);
        return nullptr;
    }
    set->count = std::int32_t(capacity);
    set->filled = 0;
    set->refCount = 1;
    return set;
}

void MCLSNs::release()
{
    if (--refCount > 0)
        return;
    // The array goes first, because its pointer is stored in the set itself.
    MMemory::free(boxes);
    MMemory::free(this);
}

bool MCLSNs::append(const MCLSN& box)
{
    if (filled >= count)
        return false;
    boxes[filled++] = box;
    return true;
}

bool MCLSNs::isColliding(bool aFacesLeft, const MCLSNs* a, bool bFacesLeft, const MCLSNs* b, MVector3 d)
{
    if (!a || !b || a->filled <= 0 || b->filled <= 0)
        return false;
    // The opposite-facing test needs the left-facing box as its subject, so the roles swap and the
    // offset is negated, in 64 bits because the lowest int has no 32-bit negative. With A's box at
    // x 0..10, B's at 5..20 and d.x = 25, B covers 5..20 seen from A; the test compares -20..-5
    // with -25..-15 and hits.
    if (!aFacesLeft && bFacesLeft) {
        // B mirrored, A seen from B's owner.
        const MVector3 back{saturated(-std::int64_t(d.x)), saturated(-std::int64_t(d.y)), saturated(-std::int64_t(d.z))};
        for (std::int32_t i = 0; i < b->filled; ++i)
            if (b->boxes[i].collideOppositeFacing(a, back))
                return true;
        return false;
    }
    for (std::int32_t i = 0; i < a->filled; ++i) {
        const MCLSN& box = a->boxes[i];
        // Three pairings remain here: both right, both left, or A left with B right.
        const bool hit = !aFacesLeft ? box.collideFacingRight(b, d)
                         : bFacesLeft ? box.collideFacingLeft(b, d)
                                      : box.collideOppositeFacing(b, d);
        if (hit)
            return true;
    }
    return false;
}

void MCLSNs::draw(MPointF position, MPointF scale, MColor color, int facing, bool fill) const
{
    // A facing of -1 mirrors x: at position 100 and scale 1, a box from 10 to 30 gives 90 and 70.
    const float sx = scale.x * float(facing);
    for (std::int32_t i = 0; i < filled; ++i) {
        const MCLSN& box = boxes[i];
        // The corners stay in box order: facing left puts the first corner on the right.
        const MRect rect{std::int32_t(float(box.x1) * sx + position.x), std::int32_t(float(box.y1) * scale.y + position.y),
                         std::int32_t(float(box.x2) * sx + position.x), std::int32_t(float(box.y2) * scale.y + position.y)};
        MGraphicsSystem::drawStrokedRectSub(rect, 0x202020);
        if (fill)
            MGraphicsSystem::fillRectAddAlpha(rect, color, 256, 256);
        else
            MGraphicsSystem::drawStrokedRectAddAlpha(rect, color, 256, 256);
    }
}

} // namespace Engine
