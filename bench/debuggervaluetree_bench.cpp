// The debugger's value tree refreshed once a frame over a game block as busy as a fixture
// match: two players with three helpers each, explods and projectiles, every player writing
// its rows. Its anchor is the frame itself, 16.7 ms at 60 frames per second.
#include "valuetree/recordingmodel.h"

#include "debugger/memulfields.h"
#include "debugger/values/mdebugvaluetree.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using F = MEmulFields;
using L = MDebugListObserver;

constexpr unsigned Players = 8;
constexpr unsigned RowsWritten = 40;
constexpr double FrameNs = 1e9 / 60.0;

void BM_ValueTreeRefreshOfAMatchFrame(benchmark::State& state)
{
    RecordingModel engine;
    auto tree = std::make_unique<MDebugValueTree>();
    tree->populate(nullptr, 0, -1);
    engine.observer(L::Players)->itemAdded(0, 0, int(Players));
    for (unsigned slot = 0; slot < Players; ++slot) {
        engine.setText(F::item(F::Player, 5, slot), "Ryu");
        engine.setInt(F::item(F::Player, 0, slot), int(slot + 1));
        if (L* projectiles = engine.observer(L::Projectiles, slot))
            projectiles->itemAdded(0, 0, 2);
    }
    engine.observer(L::Explods)->itemAdded(0, 0, 20);
    tree->updateView();
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (unsigned slot = 0; slot < Players; ++slot) {
            for (unsigned field = 6; field < 6 + RowsWritten; ++field)
                engine.setInt(F::item(F::Player, field, slot), tick);
        }
        tree->updateView();
    }
    tree->finish();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_ValueTreeRefreshOfAMatchFrame)->Unit(benchmark::kMicrosecond);

// The anchor: the frame's own time, waited out.
void BM_OneFrameAt60(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(FrameNs / 1e9);
}
BENCHMARK(BM_OneFrameAt60)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
