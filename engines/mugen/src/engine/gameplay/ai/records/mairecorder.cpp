/*
 * Shared helpers for noting how far a character's boxes extend. One maps a state number to an
 * array slot; the others clear a reach and grow it box by box.
 */
#include "engine/gameplay/ai/records/mairecorder.h"

#include <algorithm>
#include <cstring>

namespace Engine {

int MAIRecorder::hurtSlotOf(int stateNo)
{
    switch (stateNo) {
    case 0: return 0;
    case 20: return 1;
    case 11: return 2;
    case 50: return 3;
    default: return -1;
    }
}

void MAIRecorder::empty(MAICLSN& reach)
{
    reach = MAICLSN{};
    // Copied as integer bits, so this word read as a float would not give -1.
    const std::int32_t none = -1;
    std::memcpy(&reach, &none, sizeof none);
}

void MAIRecorder::widen(MAICLSN& reach, bool fresh, int left, int top, int right, int bottom)
{
    // Without this branch, the cleared contents would take part in min and max.
    if (fresh) {
        reach.left = MAIVector4::sample(left);
        reach.top = MAIVector4::sample(top);
        reach.right = MAIVector4::sample(right);
        reach.bottom = MAIVector4::sample(bottom);
        return;
    }
    // The means hold whole units: compared as integers.
    reach.left.mean = float(std::min(int(reach.left.mean), left));
    reach.top.mean = float(std::min(int(reach.top.mean), top));
    reach.right.mean = float(std::max(int(reach.right.mean), right));
    reach.bottom.mean = float(std::max(int(reach.bottom.mean), bottom));
}

} // namespace Engine
