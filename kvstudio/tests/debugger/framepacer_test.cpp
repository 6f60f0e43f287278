// The frame loop's pacing on a clock the test sets, and the frames-per-second text.
#include "debugger/sessionfakes.h"

#include "debugger/framepacer.h"

#include <gtest/gtest.h>

namespace {

// Each case lets one event at 60 set the rate, restarts the clock and then sends a second event at
// the given time. After 20 ms one frame of 16666666 ns is stepped and 3333334 ns are carried over.
// That leaves 13333332 ns to the next frame, 13 whole milliseconds, and the timer is set one less,
// to 12.
TEST(FramePacer, StepsCarriesLatenessAndSchedulesTheNextEvent)
{
    struct Case
    {
        const char* what;
        unsigned rate;
        std::int64_t elapsed;
        int frames;
        std::int64_t lateness;
        int nextMs;
    } cases[] = {
        {"on time", 60, 0, 1, 0, 15},
        {"20 ms", 60, 20000000, 1, 3333334, 12},
        {"50 ms", 60, 50000000, 3, 2, 15},
        {"rate 0 keeps 60", 0, 20000000, 1, 3333334, 12},
        {"a new rate waits a whole frame", 30, 40000000, 1, 0, 32},
    };
    for (const Case& c : cases) {
        DebugTest::Clock clock;
        KVS::FramePacer pacer(clock);
        pacer.frameEvent(60);
        pacer.restart();
        clock.now = c.elapsed;
        const KVS::FramePacer::Event event = pacer.frameEvent(c.rate);
        EXPECT_EQ(event.frames, c.frames) << c.what;
        EXPECT_EQ(pacer.lateness(), c.lateness) << c.what;
        EXPECT_EQ(event.nextTimerMs, c.nextMs) << c.what;
        EXPECT_EQ(pacer.frameTime(), c.rate == 30 ? 33333333 : 16666666) << c.what;
        EXPECT_EQ(clock.now, 0) << c.what;
    }
}

// The 3333334 ns left from the second event must not shorten the first frame at the new rate.
TEST(FramePacer, ARateChangeStartsAgain)
{
    DebugTest::Clock clock;
    KVS::FramePacer pacer(clock);
    EXPECT_TRUE(pacer.frameEvent(60).rateChanged);
    clock.now = 20000000;
    EXPECT_FALSE(pacer.frameEvent(60).rateChanged);
    ASSERT_EQ(pacer.lateness(), 3333334);
    // The clock restarts and the lateness goes before the new frame time is waited out.
    clock.now = 20000000;
    const KVS::FramePacer::Event event = pacer.frameEvent(30);
    EXPECT_TRUE(event.rateChanged);
    EXPECT_EQ(event.frames, 1);
    EXPECT_EQ(pacer.lateness(), 0);
}

TEST(FramePacer, FramesPerSecondText)
{
    // Frames times 1000 over the last argument: 59 in 1010 ms give 58.4158. Zero time gives 0 and
    // no division by zero.
    EXPECT_EQ(KVS::FramePacer::fpsText(58, 100, 1000), QLatin1String("58 FPS"));
    EXPECT_EQ(KVS::FramePacer::fpsText(59, 100, 1010), QLatin1String("58.4158 FPS"));
    EXPECT_EQ(KVS::FramePacer::fpsText(0, 100, 0), QLatin1String("0 FPS"));
}

// The upper bound leaves 10 ms for a late wake-up of the thread.
TEST(SteadyFrameClock, WaitsOutTheDueTime)
{
    KVS::SteadyFrameClock clock;
    clock.restart();
    clock.waitUntil(5000000);
    EXPECT_GE(clock.elapsed(), 5000000);
    EXPECT_LT(clock.elapsed(), 15000000);
}

} // namespace
