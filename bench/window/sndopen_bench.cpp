// Opening an SND through the main window, for the fixtures' sf3ts_lifebars.snd and the
// corpus's 2002_rugal.snd: a character project naming only the sound file is open with the
// SND in the sound editor; another program rewrites the file, the file system tells the
// window, and the user answers Yes to its question whether to reload. The time runs from the
// rewrite until the window has handled what the load posted and the work the load left on
// the thread pool is done; "loaded_ms" until the load has read the file and announced its
// sounds. The anchor is reading the SND's bytes just after such a rewrite. Arguments: the
// SND; the cache type (1 memory, the program's default; 2 disk).
#include "common/benchpaths.h"
#include "window/windowsettings.h"
#include "shell/einterface.h"

#include "kv/archive/filewatchermanager.h"
#include "kv/core/names.h"
#include "kv/editor/editor.h"
#include "kv/models/organizableobject.h"
#include "kv/project/project.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

const int TimeoutMs = 5000;

const QString Sounds[] = {
    BenchPaths::contentPath(QStringLiteral("data/3S/sf3ts_lifebars.snd")),
    BenchPaths::corpusPath(QStringLiteral("chars/2002_rugal/2002_rugal.snd")),
};

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder holding a copy of the SND and a character definition that names only it.
class SoundProject
{
public:
    explicit SoundProject(const QString& sound) : m_bytes(bytesOf(sound))
    {
        QFile definition(m_folder.filePath(QStringLiteral("sounds.def")));
        m_ready = !m_bytes.isEmpty() && rewrite() && definition.open(QIODevice::WriteOnly)
                  && definition.write("[Info]\nname = \"Sounds\"\n\n[Files]\nsound = sounds.snd\n") > 0;
    }
    bool ready() const { return m_ready; }
    QString definition() const { return m_folder.filePath(QStringLiteral("sounds.def")); }
    QString sound() const { return m_folder.filePath(QStringLiteral("sounds.snd")); }
    // The SND written again with the same bytes, as another program saving it would.
    bool rewrite() const
    {
        QFile file(sound());
        return file.open(QIODevice::WriteOnly) && file.write(m_bytes) == m_bytes.size();
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_bytes;
    bool m_ready = false;
};

void waitForIdlePool()
{
    while (QThreadPool::globalInstance()->activeThreadCount() > 0)
        QThread::usleep(20);
}

void BM_SndReloadedInWindow(benchmark::State& state)
{
    const SoundProject project(Sounds[state.range(0)]);
    if (!project.ready()) {
        state.SkipWithError("the sound file cannot be copied");
        return;
    }
    WindowSettings settings;
    settings.set(KV::Names::cacheType, int(state.range(1)));
    settings.set(KV::Names::enableFileWatcher, true);
    const KV::FileWatcherManager::Question previous =
        KV::FileWatcherManager::setQuestion([](const QString&, const QString&) { return true; });
    {
        EInterface window;
        window.start();
        window.openProject(project.definition());
        const bool shown = window.currentProject()
                           && window.navigateTo(project.sound(), KV::Project::Sounds, 0u, 0u, false)
                           && window.currentEditor() && qstrcmp(window.currentEditor()->name(), "sounds") == 0;
        auto* sounds = shown ? dynamic_cast<KV::OrganizableObject*>(window.currentProject()->file(KV::Project::Sounds))
                             : nullptr;
        if (!sounds)
            state.SkipWithError("the SND did not open in the sound editor");
        int loads = 0;
        QElapsedTimer waited;
        double loaded = 0;
        if (sounds)
            QObject::connect(sounds, &KV::OrganizableObject::changed, [&] {
                ++loads;
                loaded += double(waited.nsecsElapsed());
            });
        waitForIdlePool();
        for (auto _ : state) {
            state.PauseTiming();
            const int before = loads;
            project.rewrite();
            waited.start();
            state.ResumeTiming();
            // The file system tells the window; the window asks, and the answer reloads.
            while (loads == before && waited.elapsed() < TimeoutMs)
                QApplication::processEvents();
            // What the window does about the new content (repaints among it).
            QApplication::processEvents();
            waitForIdlePool();
            if (loads == before) {
                state.SkipWithError("the window did not reload the SND");
                break;
            }
        }
        state.counters["loaded_ms"] = loads ? loaded / 1e6 / loads : 0;
    }
    KV::FileWatcherManager::setQuestion(previous);
}
BENCHMARK(BM_SndReloadedInWindow)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond);

// The anchor: the rewritten SND's bytes read, as the reload reads them.
void BM_SndReadBytesAnchor(benchmark::State& state)
{
    const SoundProject project(Sounds[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        project.rewrite();
        state.ResumeTiming();
        QFile file(project.sound());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}
BENCHMARK(BM_SndReadBytesAnchor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
