#pragma once

#include "mugenglobal.h"

#include "engine/platform/mrenderpacket.h"

#include <cstdint>

namespace Engine {

struct MCLSNs;

// One frame of an action: its sprite, timing, drawing attributes and box sets. Plain data,
// kept by value in its action's element map.
struct MAnimElement
{
    // Bits of `defaultBoxes`: a default group of that kind stood before the element.
    enum DefaultBox : std::int32_t { DefaultAttackBoxes = 4, DefaultHurtBoxes = 8 };

    // Sum of the times written before it (-1 counts as -1).
    std::int32_t startTime = 0;
    // -1: shown for ever.
    std::int32_t time = 0;
    std::int32_t group = 0;
    std::int32_t image = 0;
    // Interpolations that end at this element.
    std::uint8_t interpolateOffset = 0;
    std::uint8_t interpolateBlend = 0;
    std::uint8_t interpolateScale = 0;
    std::uint8_t interpolateAngle = 0;
    MRenderPacket packet;
    std::int32_t defaultBoxes = 0;
    // Attack and hurt boxes, shared; null for none.
    MCLSNs* clsn1 = nullptr;
    MCLSNs* clsn2 = nullptr;

    // Drops the element's references to its box sets.
    void destroy();
};

} // namespace Engine
