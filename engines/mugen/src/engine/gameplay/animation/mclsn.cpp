#include "mclsn.h"

#include "engine/gameplay/animation/mclsns.h"

namespace Engine {

namespace {

bool overlaps(std::int32_t a1, std::int32_t a2, std::int32_t b1, std::int32_t b2)
{
    return b2 >= a1 && b1 <= a2;
}

// y and z compare alike whatever the facings; `x` gives the mirrored or plain x intervals.
template <typename XTest>
bool collideWith(const MCLSN& a, const MCLSNs* other, MVector3 d, XTest x)
{
    if (!other)
        return false;
    for (std::int32_t i = 0; i < other->filled; ++i) {
        const MCLSN& b = other->boxes[i];
        if (x(b) && overlaps(a.y1, a.y2, b.y1 + d.y, b.y2 + d.y) && overlaps(a.z1, a.z2, b.z1 + d.z, b.z2 + d.z))
            return true;
    }
    return false;
}

} // namespace

bool MCLSN::collideFacingRight(const MCLSNs* other, MVector3 d) const
{
    return collideWith(*this, other, d, [&](const MCLSN& b) { return overlaps(x1, x2, b.x1 + d.x, b.x2 + d.x); });
}

bool MCLSN::collideFacingLeft(const MCLSNs* other, MVector3 d) const
{
    return collideWith(*this, other, d, [&](const MCLSN& b) { return overlaps(-x2, -x1, d.x - b.x2, d.x - b.x1); });
}

bool MCLSN::collideOppositeFacing(const MCLSNs* other, MVector3 d) const
{
    return collideWith(*this, other, d, [&](const MCLSN& b) { return overlaps(-x2, -x1, b.x1 + d.x, b.x2 + d.x); });
}

} // namespace Engine
