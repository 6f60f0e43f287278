#pragma once

#include "mugenglobal.h"

#include <cstdint>
#include <limits>

namespace Engine {

// Numbers from definition files are held as their readers give them; where such values add
// up at run time, the sum stays at the edge of the int range instead of overflowing.
constexpr std::int32_t saturated(std::int64_t value)
{
    return value > std::numeric_limits<std::int32_t>::max()   ? std::numeric_limits<std::int32_t>::max()
           : value < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                               : std::int32_t(value);
}

constexpr std::int32_t saturatedSum(std::int32_t a, std::int32_t b)
{
    return saturated(std::int64_t(a) + b);
}

constexpr std::int32_t saturatedDifference(std::int32_t a, std::int32_t b)
{
    return saturated(std::int64_t(a) - b);
}

} // namespace Engine
