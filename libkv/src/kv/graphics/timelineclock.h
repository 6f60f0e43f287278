#pragma once

#include "kv/kvglobal.h"

namespace KV {

// The timeline's step arithmetic: 60 steps a second on average, late steps followed by
// shorter intervals, and the achieved rate measured over windows of more than 999 ms.
class KV_EXPORT TimeLineClock
{
public:
    static constexpr float Period = 1000.0f / 60.0f;

    void reset();
    // One step that came `elapsedMs` after the previous one; the next interval in ms.
    int step(int elapsedMs);
    float fps() const { return m_fps; }

private:
    float m_drift = 0;
    float m_fps = 60.0f;
    int m_elapsedSum = 0;
    int m_frameCount = 0;
};

} // namespace KV
