#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

// A running statistic of one quantity of the learned AI data (the file's 16-byte form).
struct MAIVector4
{
    float mean;
    std::int32_t min;
    std::int32_t max;
    float spread;

    static MAIVector4 sample(std::int32_t value) { return {float(value), value, value, 0.0f}; }
    // Merges other in with weight 0.05.
    void update(const MAIVector4& other);
};

static_assert(sizeof(MAIVector4) == 16, "file layout");

} // namespace Engine
