// The main window with the real engine plug-in: opening ryuu from the command line to a
// usable window (every member read and parsed), against showing a bare window; and an
// advanced search of a folder over all fixture content, against reading the same bytes and
// counting the text in them.
#include "search/eadvancedsearch.h"
#include "shell/einterface.h"

#include "kv/project/project.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "kvwindowbench";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir home;
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of the run go to a folder of its own.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    new QApplication(argc, argv);
}

const QString fixtures = QStringLiteral(KV_FIXTURES_DIR);
const QString searched = QStringLiteral("statedef");

void BM_OpenRyuuToUsableWindow(benchmark::State& state)
{
    ensureApplication();
    for (auto _ : state) {
        EInterface window;
        window.start();
        window.openFile(fixtures + QStringLiteral("/chars/ryuu/ryuu.def"));
        QApplication::processEvents();
        if (!window.currentProject())
            state.SkipWithError("ryuu did not open");
        benchmark::DoNotOptimize(window.currentProject());
    }
}
BENCHMARK(BM_OpenRyuuToUsableWindow)->Unit(benchmark::kMillisecond);

void BM_BareWindowAnchor(benchmark::State& state)
{
    ensureApplication();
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
    ensureApplication();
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
    ensureApplication();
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
