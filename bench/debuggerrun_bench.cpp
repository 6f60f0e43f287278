// The debugger's costs on a running game: a frame with 100 line breakpoints and every game
// block row watched against a bare frame and the 16.7 ms of a frame at 60 Hz; one scan of the
// line breakpoints at a code position; a tree refresh and a name lookup among helpers against
// plain C++ over the same values.
#include "debugger/fakeengine.h"
#include "debugger/testbreakpoint.h"
#include "support/gamefolder.h"

#include "debugger/memulator.h"
#include "debugger/memulfields.h"
#include "debugger/mdebugvalue.h"
#include "engine/flow/mgamesystem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int LineBreakpoints = 100;
const char StateFile[] = "chars/kfm/kfm.cns";

// A state file whose trigger lines 2, 4, ... take the breakpoints; the run never reaches them.
QByteArray stateFile()
{
    QByteArray text = "[Statedef 200]\n";
    for (int i = 0; i < LineBreakpoints; ++i)
        text += "trigger1 = time > " + QByteArray::number(i) + "\nvalue = 3\n";
    return text;
}

// The emulator running the options screen of a game folder of its own.
class Run
{
public:
    Run()
        : m_folder(FlowTest::configText())
    {
        m_folder.write(QString::fromLatin1(StateFile), stateFile());
        emulator.m_gameDir = m_folder.path();
        emulator.m_initFlags = Engine::StartOptions | Engine::StartSoundOff;
        emulator.m_startId = Engine::MCommonLoop::Options;
        started = emulator.start(nullptr);
    }
    ~Run()
    {
        m_watched.clear();
        emulator.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void addLineBreakpoints()
    {
        const QString file = m_folder.path() + QString::fromLatin1(StateFile);
        for (int i = 0; i < LineBreakpoints; ++i) {
            m_breakpoints.push_back(std::make_unique<TestBreakpoint>(QString(), 0, false, KV::BasicDebugger::Breakpoint::FileLine));
            m_breakpoints.back()->m_file = file;
            m_breakpoints.back()->m_line = 2 + 2 * i;
            emulator.addBreakpoint(m_breakpoints.back().get());
        }
    }
    // Every row of the game block's own categories, as the value tree holds them.
    void watchGameBlockRows()
    {
        for (unsigned category : {unsigned(MEmulFields::Stage), unsigned(MEmulFields::BackgroundPalFX), unsigned(MEmulFields::FightPalFX),
                                  unsigned(MEmulFields::StateMachine)}) {
            const MEmulFields::Category* rows = MEmulFields::category(category);
            for (unsigned field = 0; rows && field < rows->count; ++field)
                m_watched.push_back(std::make_unique<MDebugValue>(MDebugChild::IntegerType,
                                                                  MEmulFields::item(category, field), nullptr));
        }
    }
    std::size_t watched() const { return m_watched.size(); }

    MEmulator emulator;
    bool started = false;

private:
    FlowTest::GameFolder m_folder;
    std::vector<std::unique_ptr<TestBreakpoint>> m_breakpoints;
    std::vector<std::unique_ptr<MDebugValue>> m_watched;
};

bool runs(const Run& run, benchmark::State& state)
{
    if (!run.started)
        state.SkipWithError("the emulator did not start");
    return run.started;
}

// One frame of the options screen: 0 bare, 1 with the breakpoints and the watched rows.
void BM_EmulatorStepFrame(benchmark::State& state)
{
    Run run;
    if (!runs(run, state))
        return;
    if (state.range(0) == 1) {
        run.addLineBreakpoints();
        run.watchGameBlockRows();
        state.SetLabel(std::to_string(run.watched()) + " rows watched");
    }
    for (auto _ : state)
        run.emulator.stepFrame();
    state.counters["frame_share_of_16.7ms"] = benchmark::Counter(
        16.7e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmulatorStepFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The test each step makes at a code position of the breakpoints' file, no line matching.
void BM_LineBreakpointScan(benchmark::State& state)
{
    Run run;
    if (!runs(run, state))
        return;
    run.addLineBreakpoints();
    const QByteArray file(StateFile);
    unsigned line = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.emulator.testAndTriggerLineBreakpoints(file, line));
        line = line == 1 ? 3 : 1;
    }
}
BENCHMARK(BM_LineBreakpointScan);

// The anchor: the same 100 line numbers compared in a plain array.
void BM_LineNumbersInCpp(benchmark::State& state)
{
    std::vector<unsigned> lines;
    for (int i = 0; i < LineBreakpoints; ++i)
        lines.push_back(unsigned(2 + 2 * i));
    unsigned line = 1;
    for (auto _ : state) {
        bool hit = false;
        for (unsigned l : lines)
            hit = hit || l == line;
        benchmark::DoNotOptimize(hit);
        line = line == 1 ? 3 : 1;
    }
}
BENCHMARK(BM_LineNumbersInCpp);

// Two players and 56 helpers in the fake engine's tree, every value changed before each
// refresh.
constexpr int TreePlayers = 58;

struct Tree
{
    Tree()
        : dataModel(players)
        , current(&dataModel)
    {
        for (int i = 0; i < TreePlayers; ++i)
            players.add();
        model.populate(nullptr, 0, -1);
    }
    ~Tree()
    {
        model.finish();
        FakeEngine::deleteDisposed();
    }
    FakeEngine::Players players;
    FakeEngine::DataModel dataModel;
    FakeEngine::DataModel::Current current;
    FakeEngine::VariablesModel model;
};

void changeAll(FakeEngine::Players& players, int step)
{
    for (unsigned slot = 0; slot < unsigned(TreePlayers); ++slot) {
        FakeEngine::Player* player = players.at(slot);
        player->life = int(slot) + step;
        player->posX = float(step);
        player->angle = double(step);
    }
}

void BM_TreeRefresh(benchmark::State& state)
{
    Tree tree;
    int step = 0;
    for (auto _ : state) {
        changeAll(tree.players, ++step);
        tree.model.updateView();
    }
    state.SetItemsProcessed(state.iterations() * TreePlayers * 3);
}
BENCHMARK(BM_TreeRefresh);

// The anchor: the same writes into plain fields, then the values copied out once.
void BM_RefreshInCpp(benchmark::State& state)
{
    struct Plain
    {
        std::int32_t life;
        float posX;
        double angle;
    };
    std::vector<Plain> fields(TreePlayers);
    std::vector<Plain> shown(TreePlayers);
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int slot = 0; slot < TreePlayers; ++slot)
            fields[std::size_t(slot)] = {slot + step, float(step), double(step)};
        std::memcpy(shown.data(), fields.data(), sizeof(Plain) * fields.size());
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetItemsProcessed(state.iterations() * TreePlayers * 3);
}
BENCHMARK(BM_RefreshInCpp);

// The name of a row of the last helper, the one a walk reaches last.
const QString LastHelperLife = QStringLiteral("players[57].life");

void BM_TreeNameLookup(benchmark::State& state)
{
    Tree tree;
    if (!tree.model.variable(LastHelperLife)) {
        state.SkipWithError("the row is not in the tree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.model.variable(LastHelperLife));
}
BENCHMARK(BM_TreeNameLookup);

// The anchor: a hash of every row's name.
void BM_NameLookupInHash(benchmark::State& state)
{
    QHash<QString, int> names;
    const char* const fields[] = {"life", "pos.x", "angle", "letter", "name"};
    for (int slot = 0; slot < TreePlayers; ++slot) {
        for (const char* field : fields)
            names.insert(QStringLiteral("players[%1].%2").arg(slot).arg(QLatin1String(field)), slot);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(names.value(LastHelperLife));
}
BENCHMARK(BM_NameLookupInHash);

} // namespace
