/*
 * Marks controller values that were left out, and matches controllers to element ids.
 */
#include "mbgctrl.h"

#include <cstring>

namespace Engine {

namespace {

constexpr std::uint32_t NotGivenBits = 0xFFFFFFFFu;

} // namespace

bool MBGCtrl::isGiven(float value)
{
    std::uint32_t bits;
    // The marker is a NaN, which compares unequal even to itself, so only its bits can identify
    // it.
    std::memcpy(&bits, &value, sizeof bits);
    return bits != NotGivenBits;
}

float MBGCtrl::notGiven()
{
    float value;
    std::memcpy(&value, &NotGivenBits, sizeof value);
    return value;
}

bool MBGCtrl::actsOn(int elementId) const
{
    if (ctrlIds[0] == -1)
        return true;
    // The index bound covers a full list whose last entry is not -1.
    for (int i = 0; i <= MaxIds && ctrlIds[i] != -1; ++i)
        if (ctrlIds[i] == elementId)
            return true;
    return false;
}

} // namespace Engine
