#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

namespace KVS {

// The high-resolution clock the frame loop waits on.
class FrameClock
{
public:
    virtual ~FrameClock() = default;
    // Nanoseconds since the last restart.
    virtual std::int64_t elapsed() const = 0;
    virtual void restart() = 0;
    // Returns once elapsed() has reached due.
    virtual void waitUntil(std::int64_t due) = 0;
};

// The steady clock: sleeps until about a millisecond before the due time, then spins, so a
// wait keeps its precision without holding a core for the whole frame.
class SteadyFrameClock : public FrameClock
{
public:
    SteadyFrameClock() { m_timer.start(); }
    std::int64_t elapsed() const override { return m_timer.nsecsElapsed(); }
    void restart() override { m_timer.restart(); }
    void waitUntil(std::int64_t due) override;

private:
    QElapsedTimer m_timer;
};

// The pacing of the emulator's frame events: each event waits out the rest of its frame,
// carries its lateness below one frame into the next and catches whole frames of delay up
// with extra steps.
class FramePacer
{
public:
    struct Event
    {
        // Frames to step: 1 plus the whole frames the event came late.
        int frames;
        // When the next event is due, about a millisecond early.
        int nextTimerMs;
        // The frame rate changed: the frame count starts again.
        bool rateChanged;
    };

    explicit FramePacer(FrameClock& clock)
        : m_clock(clock)
    {
    }

    // A new run of events: no lateness, the clock restarted.
    void restart();
    // One frame event at the emulator's rate (0 keeps the last rate).
    Event frameEvent(unsigned rate);

    std::int64_t frameTime() const { return m_frameTime; }
    std::int64_t lateness() const { return m_lateness; }

    // The frames-per-second text of `frames` events over `elapsedMs`, reckoned as the watch
    // refresh does ("%1 FPS").
    static QString fpsText(int frames, int watchIntervalMs, std::int64_t elapsedMs);

private:
    FrameClock& m_clock;
    unsigned m_rate = 0;
    std::int64_t m_frameTime = 0;
    std::int64_t m_lateness = 0;
};

} // namespace KVS
