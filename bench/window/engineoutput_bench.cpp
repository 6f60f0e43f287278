// A debug run whose character warns on every tick, against the same run without output: the
// frame events of 300 frames at 60 per second, each stepping a frame of fixed game work that
// writes its warnings (100 a tick, as a character warning in its every-tick states does) into
// the engine output view through the debug run's batching feed. The old way, one paragraph
// appended to the view per line, is measured beside them.
#include "debugger/engineoutput.h"
#include "debugger/framepacer.h"

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int Frames = 300;
constexpr int WarningsPerTick = 100;
constexpr std::int64_t GameWorkNs = 4000000;

enum class Output { None, Batched, PerLine };

void runFrames(benchmark::State& state, Output kind)
{
    int stepped = 0;
    int events = 0;
    double seconds = 0;
    for (auto _ : state) {
        QPlainTextEdit view;
        view.resize(800, 300);
        view.setReadOnly(true);
        view.show();
        KVS::EngineOutput output;
        output.setView(&view);
        KVS::SteadyFrameClock clock;
        KVS::FramePacer pacer(clock);
        KVS::SteadyFrameClock wall;
        QEventLoop loop;
        int tick = 0;
        stepped = 0;
        events = 0;
        const auto stepFrame = [&] {
            KVS::SteadyFrameClock work;
            work.waitUntil(GameWorkNs);
            for (int i = 0; i < WarningsPerTick && kind != Output::None; ++i) {
                const QString line = QStringLiteral("Warning: tick %1: no such animation %2 in state 200").arg(tick).arg(i);
                if (kind == Output::Batched)
                    output.append(line);
                else
                    view.appendPlainText(line);
            }
            ++tick;
            ++stepped;
        };
        std::function<void()> event = [&] {
            const KVS::FramePacer::Event frame = pacer.frameEvent(60);
            if (stepped + frame.frames >= Frames) {
                loop.quit();
                return;
            }
            QTimer::singleShot(frame.nextTimerMs, Qt::PreciseTimer, event);
            for (int i = 0; i < frame.frames; ++i)
                stepFrame();
            ++events;
        };
        pacer.restart();
        QTimer::singleShot(0, event);
        loop.exec();
        seconds = double(wall.elapsed()) / 1e9;
    }
    // The game holds its rate when it steps 60 frames a second, each frame event one of them.
    state.counters["frames_per_second"] = double(stepped) / seconds;
    state.counters["events_per_second"] = double(events) / seconds;
}

void BM_WarningEveryTickBatched(benchmark::State& state)
{
    runFrames(state, Output::Batched);
}
BENCHMARK(BM_WarningEveryTickBatched)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WarningEveryTickOneParagraphPerLine(benchmark::State& state)
{
    runFrames(state, Output::PerLine);
}
BENCHMARK(BM_WarningEveryTickOneParagraphPerLine)->Iterations(1)->Unit(benchmark::kMillisecond);

// The anchor: the same run without output.
void BM_NoOutputAnchor(benchmark::State& state)
{
    runFrames(state, Output::None);
}
BENCHMARK(BM_NoOutputAnchor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
