// The debugger's refreshes during a fixture match as the emulator runs it: sonic against
// raptor on pacman, with sonic's helper, raptor's dino and explods and an after-image coming
// and going. The value tree's refresh after a frame has the frame itself as its anchor, 16.7 ms
// at 60 frames per second; the refresh of a hundred watched values, the watch period, 100 ms.
#include "common/benchpaths.h"
#include "debugger/memuldatamodel.h"
#include "debugger/mdebugvalue.h"
#include "debugger/values/mdebugvaluetree.h"
#include "debugger/varwatchmanager.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "match/matchrig.h"
#include "support/nullemulator.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Engine::g_system;

constexpr double FrameSeconds = 1.0 / 60.0;
constexpr double WatchPeriodSeconds = 0.1;
constexpr int FramesPerWatchPeriod = 6;
constexpr int Watches = 100;

// A fixture match in its fight with the value tree on the emulator's data model.
class DebuggedMatch
{
public:
    DebuggedMatch()
        : m_rig(BenchPaths::contentPath(), BenchPaths::corpusPath())
    {
        m_previous = MDebugDataModel::m_currModel;
        MDebugDataModel::m_currModel = &model;
        if (!m_rig.started() || !m_rig.startMatch("sonic", "raptor", "stages/pacman.def"))
            return;
        tree.populate(nullptr, 0, -1);
        for (int i = 0; i < 900 && g_system->roundState != Engine::MGameSystem::RoundFight; ++i) {
            if (!frame())
                return;
        }
        m_fighting = g_system->roundState == Engine::MGameSystem::RoundFight;
    }
    ~DebuggedMatch()
    {
        tree.finish();
        if (g_system) {
            g_system->debugBG.setBGObserver(nullptr);
            g_system->debugBG.setBGCtrlObserver(nullptr);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MDebugDataModel::m_currModel = m_previous;
    }

    bool fighting() const { return m_fighting; }
    const std::string& failure() const { return m_rig.failure(); }

    // One game frame, its effects started anew every two seconds.
    bool frame()
    {
        const int phase = m_frames++ % 240;
        Engine::MPlayer* sonic = m_rig.player(1);
        Engine::MPlayer* raptor = m_rig.player(2);
        if (m_fighting && sonic && raptor && phase == 0) {
            sonic->changeState(5601);
            raptor->changeState(1000);
        } else if (m_fighting && sonic && raptor && phase == 120) {
            sonic->changeState(420);
            raptor->changeState(3100);
        }
        return m_rig.runFrames(1);
    }

    MEmulDataModel model;
    MDebugValueTree tree;

private:
    MatchRig m_rig;
    MDebugDataModel* m_previous = nullptr;
    bool m_fighting = false;
    int m_frames = 0;
};

// The emulator's refresh after each frame: the values the game does not publish, then the
// changed rows.
void BM_ValueTreeRefreshInAFixtureMatch(benchmark::State& state)
{
    DebuggedMatch match;
    if (!match.fighting()) {
        state.SkipWithError(match.failure().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool ran = match.frame();
        state.ResumeTiming();
        if (!ran) {
            state.SkipWithError(match.failure().c_str());
            break;
        }
        match.model.update();
        match.tree.updateView();
    }
}
BENCHMARK(BM_ValueTreeRefreshInAFixtureMatch)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_OneFrameAt60(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(FrameSeconds);
}
BENCHMARK(BM_OneFrameAt60)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The debugger whose live variables are the match's tree.
class TreeDebugger : public KVTest::NullDebugger
{
public:
    explicit TreeDebugger(MDebugValueTree& tree)
        : m_tree(tree)
    {
    }
    KV::Variable* variable(const QString& name) const override { return m_tree.variable(name); }
    KV::VariablesModel* liveVariables() const override { return &m_tree; }

private:
    MDebugValueTree& m_tree;
};

// The value rows right under a node, while fewer than the hundred are watched.
void watchValuesOf(MDebugValueTree& tree, const QModelIndex& node, KVS::VarWatchManager& watches)
{
    for (int row = 0; row < tree.rowCount(node) && watches.rowCount() < Watches; ++row) {
        const QModelIndex name = tree.index(row, KV::VariablesModel::NameColumn, node);
        KV::Variable* variable = tree.variable(name);
        if (variable && tree.rowCount(name) == 0)
            watches.add(variable, name.siblingAtColumn(KV::VariablesModel::ValueColumn), QStringLiteral("Integer"));
    }
}

// Each player's own values, then those of the state machine, the match and the stage.
void watchAHundred(MDebugValueTree& tree, KVS::VarWatchManager& watches)
{
    const QModelIndex players = tree.index(0, 0);
    for (int player = 0; player < tree.rowCount(players); ++player)
        watchValuesOf(tree, tree.index(player, 0, players), watches);
    for (const char* name : {"State Machine", "Match", "Stage"}) {
        for (int row = 0; row < tree.rowCount(); ++row) {
            if (tree.index(row, 0).data().toString() == QLatin1String(name))
                watchValuesOf(tree, tree.index(row, 0), watches);
        }
    }
}

// A period's refresh: the changed rows of its frames reach the watches, the watches that
// lost their value look for it again and the list's view reads every value.
void BM_WatchRefreshOfAHundredInAFixtureMatch(benchmark::State& state)
{
    DebuggedMatch match;
    if (!match.fighting()) {
        state.SkipWithError(match.failure().c_str());
        return;
    }
    TreeDebugger debugger(match.tree);
    KVS::VarWatchManager watches;
    watchAHundred(match.tree, watches);
    if (watches.rowCount() < Watches) {
        state.SkipWithError("fewer values than watches");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bool ran = true;
        for (int frame = 0; frame < FramesPerWatchPeriod && ran; ++frame) {
            ran = match.frame();
            match.model.update();
        }
        state.ResumeTiming();
        if (!ran) {
            state.SkipWithError(match.failure().c_str());
            break;
        }
        match.tree.updateView();
        watches.regenerate(&debugger);
        for (int row = 0; row < Watches; ++row)
            benchmark::DoNotOptimize(watches.data(watches.index(row, 1)));
    }
}
BENCHMARK(BM_WatchRefreshOfAHundredInAFixtureMatch)->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_WatchRefreshPeriod(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(WatchPeriodSeconds);
}
BENCHMARK(BM_WatchRefreshPeriod)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

} // namespace
