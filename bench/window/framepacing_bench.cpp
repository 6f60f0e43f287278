// The emulator's frame events over 600 frames at 60 per second, each armed by a single-shot
// timer as the debug session arms them: the intervals between events and the CPU the waits
// take, with the steady clock (sleep, then spin) against a clock that spins the whole wait.
#include "debugger/framepacer.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int Frames = 600;
constexpr double FrameUs = 1e6 / 60.0;

// The anchor's wait: all of it spun.
class SpinningClock : public KVS::SteadyFrameClock
{
public:
    void waitUntil(std::int64_t due) override
    {
        while (elapsed() < due) {
        }
    }
};

template<class Clock>
void runFrames(benchmark::State& state)
{
    std::vector<double> intervals;
    intervals.reserve(Frames);
    int stepped = 0;
    for (auto _ : state) {
        Clock clock;
        KVS::FramePacer pacer(clock);
        KVS::SteadyFrameClock wall;
        QEventLoop loop;
        intervals.clear();
        stepped = 0;
        std::int64_t last = wall.elapsed();
        std::function<void()> event = [&]() {
            const KVS::FramePacer::Event frame = pacer.frameEvent(60);
            stepped += frame.frames;
            const std::int64_t now = wall.elapsed();
            intervals.push_back(double(now - last) / 1000.0);
            last = now;
            if (int(intervals.size()) == Frames)
                loop.quit();
            else
                QTimer::singleShot(frame.nextTimerMs, Qt::PreciseTimer, event);
        };
        pacer.restart();
        QTimer::singleShot(0, event);
        loop.exec();
    }
    double sum = 0;
    double worst = 0;
    for (size_t i = 1; i < intervals.size(); ++i) {
        sum += intervals[i];
        worst = std::max(worst, std::fabs(intervals[i] - FrameUs));
    }
    state.counters["mean_interval_us"] = sum / double(intervals.size() - 1);
    state.counters["worst_deviation_us"] = worst;
    state.counters["frames_stepped"] = stepped;
}

void BM_SixHundredFramesSleepThenSpin(benchmark::State& state)
{
    runFrames<KVS::SteadyFrameClock>(state);
}
BENCHMARK(BM_SixHundredFramesSleepThenSpin)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SixHundredFramesSpin(benchmark::State& state)
{
    runFrames<SpinningClock>(state);
}
BENCHMARK(BM_SixHundredFramesSpin)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
