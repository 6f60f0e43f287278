// Open and save of the largest SND of the fixtures and of the corpus, each beside its
// anchor: reading the file's bytes, and writing the same bytes through the safe save.
// Arguments: the file; the cache type (1 memory, the program's default; 2 disk).
#include "common/benchpaths.h"
#include "common/cachekindinterface.h"
#include "kv/archive/filesystemarchive.h"
#include "media/msound.h"
#include "media/msounds.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

const QString Files[] = {
    BenchPaths::contentPath(QStringLiteral("data/3S/sf3ts_lifebars.snd")),
    BenchPaths::corpusPath(QStringLiteral("chars/2002_rugal/2002_rugal.snd")),
};

const QString& fileOf(const benchmark::State& state)
{
    return Files[state.range(0)];
}

// Until the global pool has nothing left to run. Not waitForDone(): that also ends the
// pool's threads, and making them again would be measured with every open.
void waitForIdlePool()
{
    while (QThreadPool::globalInstance()->activeThreadCount() > 0)
        QThread::usleep(20);
}

// The time is the open with the packing it leaves on the pool; "returned_ms" is the time
// until fromFile returns, when the sounds can be used.
void BM_SndOpen(benchmark::State& state)
{
    CacheKindInterface cacheKind(int(state.range(1)));
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    MSounds sounds(100);
    double returned = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!sounds.fromFile(*archive, fileOf(state), 0, nullptr)) {
            state.SkipWithError("the file does not load");
            break;
        }
        returned += double(timer.nsecsElapsed());
        waitForIdlePool();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(fileOf(state)).size());
    state.counters["sounds"] = sounds.count();
    state.counters["returned_ms"] = state.iterations() ? returned / 1e6 / double(state.iterations()) : 0;
}
BENCHMARK(BM_SndOpen)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond);

void BM_SndOpenAnchorReadBytes(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(fileOf(state));
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(fileOf(state)).size());
}
BENCHMARK(BM_SndOpenAnchorReadBytes)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The writer alone, into memory, taking unedited samples back from the file as a save does.
void BM_SndWrite(benchmark::State& state)
{
    CacheKindInterface cacheKind(int(state.range(1)));
    MSounds sounds(100);
    sounds.fromFile(*KV::FileSystemArchive::instance(), fileOf(state), 0, nullptr);
    QVector<MSounds::SoundData> records;
    for (unsigned i = 0; i < sounds.count(); ++i) {
        const MSound* sound = sounds.at(i);
        records.append({nullptr, sound->data()->item(), sound->sampleInformation(), sound->item(),
                        sound->data()->stored});
    }
    qint64 size = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        MSounds::toFile(&buffer, records, MSounds::Version4, MSounds::newHeader(), fileOf(state), nullptr);
        size = bytes.size();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_SndWrite)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond);

// A whole save of an unchanged archive through the file system's safe save.
void BM_SndSave(benchmark::State& state)
{
    CacheKindInterface cacheKind(int(state.range(1)));
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.snd"));
    MSounds sounds(100);
    sounds.fromFile(*archive, fileOf(state), 0, nullptr);
    for (auto _ : state)
        if (!sounds.toFile(*archive, target, MSounds::CopyFlag, nullptr))
            state.SkipWithError("the save failed");
    state.SetBytesProcessed(state.iterations() * QFileInfo(target).size());
}
BENCHMARK(BM_SndSave)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond);

void BM_SndSaveAnchorSafeWrite(benchmark::State& state)
{
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.snd"));
    QFile source(fileOf(state));
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    for (auto _ : state) {
        QIODevice* device = archive->openFile(target, QIODevice::WriteOnly);
        if (!device || device->write(bytes) != bytes.size() || !archive->closeFile(device))
            state.SkipWithError("the write failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SndSaveAnchorSafeWrite)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
