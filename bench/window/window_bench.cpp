// The main window with the real engine plug-in: opening ryuu from the command line to a
// usable window (every member read and parsed), against showing a bare window; and an
// advanced search of a folder over all fixture content, against reading the same bytes and
// counting the text in them.
#include "common/benchpaths.h"
#include "search/eadvancedsearch.h"
#include "shell/einterface.h"

#include "kv/project/project.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString fixtures = BenchPaths::contentPath();
const QString searched = QStringLiteral("statedef");

// The searches over a missing folder would measure nothing: false, with the error set.
bool fixturesPresent(benchmark::State& state)
{
    if (QFileInfo(fixtures).isDir())
        return true;
    state.SkipWithError("no fixture content: KV_FIXTURES_DIR names the folder that holds content/");
    return false;
}

// The program ends without destroying its window, so the teardown is timed apart
// ("teardown_ms", per iteration).
void BM_OpenRyuuToUsableWindow(benchmark::State& state)
{
    double teardown = 0.0;
    for (auto _ : state) {
        auto window = std::make_unique<EInterface>();
        window->start();
        window->openFile(fixtures + QStringLiteral("/chars/ryuu/ryuu.def"));
        QApplication::processEvents();
        if (!window->currentProject())
            state.SkipWithError("ryuu did not open");
        benchmark::DoNotOptimize(window->currentProject());
        state.PauseTiming();
        QElapsedTimer clock;
        clock.start();
        window.reset();
        teardown += double(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["teardown_ms"] = benchmark::Counter(teardown, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenRyuuToUsableWindow)->Unit(benchmark::kMillisecond);

void BM_BareWindowAnchor(benchmark::State& state)
{
    for (auto _ : state) {
        QMainWindow window;
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
    }
}
BENCHMARK(BM_BareWindowAnchor)->Unit(benchmark::kMillisecond);

void BM_AdvancedSearchAllFixtures(benchmark::State& state)
{
    if (!fixturesPresent(state))
        return;
    EInterface window;
    window.start();
    EAdvancedSearch* search = window.advancedSearch();
    search->scopeList()->setCurrentIndex(4);
    search->directory()->setText(fixtures);
    search->filePatterns()->setCurrentText(QStringLiteral("*"));
    search->searchText()->setText(searched);
    int matches = 0;
    for (auto _ : state) {
        search->searchClicked();
        matches = matchCount(search->results().entries());
        search->clearClicked();
    }
    state.counters["matches"] = matches;
}
BENCHMARK(BM_AdvancedSearchAllFixtures)->Unit(benchmark::kMillisecond);

void BM_ReadAndCountAnchor(benchmark::State& state)
{
    if (!fixturesPresent(state))
        return;
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        QDirIterator walk(fixtures, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            QFile file(walk.next());
            if (file.open(QIODevice::ReadOnly))
                matches += QString::fromLatin1(file.readAll()).count(searched, Qt::CaseInsensitive);
        }
    }
    state.counters["matches"] = matches;
}
BENCHMARK(BM_ReadAndCountAnchor)->Unit(benchmark::kMillisecond);

} // namespace
