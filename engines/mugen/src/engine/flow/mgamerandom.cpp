/*
 * Steps a Lehmer generator whose state must not become a multiple of m, so a time goes through
 * seedFor before seed.
 */
#include "engine/flow/mgamerandom.h"

namespace Engine {

std::uint64_t MGameRandom::seedFor(std::int64_t time)
{
    if (time == 0 || time == 2147483647)
        return 1;
    return std::uint64_t(time);
}

void MGameRandom::seed(std::uint64_t value)
{
    x = value;
    m = 2147483647;
    a = 16807;
}

std::int32_t MGameRandom::next()
{
    // Once reduced, x is below 2147483647, so the product fits.
    x = (x * std::uint64_t(a)) % std::uint64_t(m);
    return std::int32_t(x);
}

bool MGameRandom::drawIndex(std::int32_t count, std::int32_t& index)
{
    if (count <= 0)
        return false;
    index = next() % count;
    return true;
}

} // namespace Engine
