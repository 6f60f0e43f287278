/*
 * Carries the timing error of past steps into the next interval: a first step of 20 ms leaves
 * m_drift near -3.33, so step returns 13, not 16.
 */
#include "timelineclock.h"

#include <QtGlobal>

namespace KV {

void TimeLineClock::reset()
{
    m_drift = 0;
    m_fps = 60.0f;
    m_elapsedSum = 0;
    m_frameCount = 0;
}

int TimeLineClock::step(int elapsedMs)
{
    m_drift += Period - float(elapsedMs);
    m_elapsedSum += elapsedMs;
    m_frameCount += 1;
    if (m_elapsedSum > 999) {
        m_fps = float(m_frameCount) * 1000.0f / float(m_elapsedSum);
        m_elapsedSum = 0;
        m_frameCount = 0;
    }
    return int(qMax(0.0f, Period + m_drift));
}

} // namespace KV
