#include "mclsn.h"

#include "engine/gameplay/animation/mclsns.h"

namespace Engine {

namespace {

// In 64 bits: boxes and distances may both lie at the edges of int.
bool overlaps(std::int64_t a1, std::int64_t a2, std::int64_t b1, std::int64_t b2)
{
    return b2 >= a1 && b1 <= a2;
}

std::int64_t wide(std::int32_t value)
{
    return value;
}

// y and z compare alike whatever the facings; `x` gives the mirrored or plain x intervals.
template <typename XTest>
bool collideWith(const MCLSN& a, const MCLSNs* other, MVector3 d, XTest x)
{
    if (!other)
        return false;
    for (std::int32_t i = 0; i < other->filled; ++i) {
        const MCLSN& b = other->boxes[i];
        if (x(b) && overlaps(a.y1, a.y2, wide(b.y1) + d.y, wide(b.y2) + d.y)
            && overlaps(a.z1, a.z2, wide(b.z1) + d.z, wide(b.z2) + d.z))
            return true;
    }
    return false;
}

} // namespace

bool MCLSN::collideFacingRight(const MCLSNs* other, MVector3 d) const
{
    return collideWith(*this, other, d,
                       [&](const MCLSN& b) { return overlaps(x1, x2, wide(b.x1) + d.x, wide(b.x2) + d.x); });
}

bool MCLSN::collideFacingLeft(const MCLSNs* other, MVector3 d) const
{
    return collideWith(*this, other, d,
                       [&](const MCLSN& b) { return overlaps(-wide(x2), -wide(x1), wide(d.x) - b.x2, wide(d.x) - b.x1); });
}

bool MCLSN::collideOppositeFacing(const MCLSNs* other, MVector3 d) const
{
    return collideWith(*this, other, d,
                       [&](const MCLSN& b) { return overlaps(-wide(x2), -wide(x1), wide(b.x1) + d.x, wide(b.x2) + d.x); });
}

} // namespace Engine
