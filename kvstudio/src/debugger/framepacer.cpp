/*
 * Times frame events against a clock and turns delay into extra frames. Each event sets a due
 * time, waits for it, and keeps the part of its delay below one frame to shorten the next wait.
 */
#include "framepacer.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace KVS {

namespace {

constexpr std::int64_t nsPerSecond = 1000000000;
constexpr std::int64_t nsPerMs = 1000000;

} // namespace

void SteadyFrameClock::waitUntil(std::int64_t due)
{
    // The system's sleep may overshoot by about a millisecond; the spin takes the rest.
    for (std::int64_t left = due - elapsed(); left > 2 * nsPerMs; left = due - elapsed())
        std::this_thread::sleep_for(std::chrono::nanoseconds(left - nsPerMs));
    while (elapsed() < due) {
    }
}

void FramePacer::restart()
{
    m_lateness = 0;
    m_clock.restart();
}

FramePacer::Event FramePacer::frameEvent(unsigned rate)
{
    Event event{1, 0, false};
    if (rate != 0 && rate != m_rate) {
        event.rateChanged = true;
        m_lateness = 0;
        m_clock.restart();
        m_rate = rate;
        m_frameTime = nsPerSecond / rate;
    }
    // No rate has been given yet, so there is nothing to wait for, and the divisions below would
    // divide by zero.
    if (m_frameTime == 0)
        return event;
    const std::int64_t due = m_frameTime - m_lateness;
    m_clock.waitUntil(due);
    const std::int64_t over = m_clock.elapsed() - due;
    // At rate 50 a frame is 20 ms: an event 45 ms past due steps 1 + 2 = 3 frames and carries 5
    // ms, so the next is due in 15 ms and its timer is set to 14.
    event.frames += int(over / m_frameTime);
    m_lateness = over % m_frameTime;
    m_clock.restart();
    event.nextTimerMs = qMax(0, std::int32_t((m_frameTime - m_lateness) / nsPerMs) - 1);
    return event;
}

QString FramePacer::fpsText(int frames, int watchIntervalMs, std::int64_t elapsedMs)
{
    const float perEvent = float(10 * watchIntervalMs) / float(qMax<std::int64_t>(elapsedMs, 1));
    return QCoreApplication::translate("KVS::DebugSession", "%1 FPS").arg(QString::number(double(float(frames) * perEvent), 'g', 6));
}


} // namespace KVS
