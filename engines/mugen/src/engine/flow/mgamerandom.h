#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

// The game's random generator (Lehmer, x = x * 16807 mod 2147483647). The match has one of
// its own of the same kind.
struct MGameRandom
{
    std::uint64_t x;
    std::int32_t m;
    std::int32_t a;

    // Seeds 0 and 2147483647 would keep the generator at 0 for ever: they give 1.
    static std::uint64_t seedFor(std::int64_t time);
    void seed(std::uint64_t value);
    // The next value, 1..m - 1.
    std::int32_t next();
    // An index below count drawn from the next value; false, drawing nothing, for an empty
    // range (the draw-modulo-count rule would divide by zero).
    bool drawIndex(std::int32_t count, std::int32_t& index);
};

} // namespace Engine
