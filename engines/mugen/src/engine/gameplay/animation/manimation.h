#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/animation/manimelement.h"
#include "engine/support/mgroupedmap.h"

#include <cstdint>

namespace Engine {

// One action of an animation set: its elements keyed (0, index) in file order. Plain data
// kept by value in the set; the set destroys it.
struct MAnimation
{
    // Owned.
    MGroupedMap<MAnimElement>* elements = nullptr;
    std::int32_t elementCount = 0;
    // Sum of the element times; -1 when one of them is negative.
    std::int32_t duration = 0;
    std::int32_t loopStartTime = 0;
    std::int32_t loopStartElement = 0;

    // The element of an index, or null.
    MAnimElement* element(int index) const;
    // Destroys every element, then the element map.
    void destroy();
};

} // namespace Engine
