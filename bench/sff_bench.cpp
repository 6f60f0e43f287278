#include "common/benchpaths.h"
#include "common/cachekindinterface.h"
#include "common/residentmemory.h"
#include "media/msprites.h"
#include "media/sfffile.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/progressivedeleter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>

namespace {

QByteArray fixture(const char* path)
{
    QFile file(BenchPaths::contentPath(QLatin1String(path)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 5,000 indexed sprites of 64 x 96 with varied rows, one palette.
const QByteArray& generated()
{
    static const QByteArray bytes = [] {
        SFFFile file;
        file.version = SFFFile::V201;
        SFFFile::Palette palette;
        palette.rgba = QByteArray(1024, char(255));
        file.palettes << palette;
        for (int i = 0; i < 5000; ++i) {
            SFFFile::Sprite sprite;
            sprite.group = quint16(i / 10);
            sprite.index = quint16(i % 10);
            sprite.palette = 0;
            sprite.image = QImage(64, 96, QImage::Format_Indexed8);
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < 64; ++x)
                    sprite.image.scanLine(y)[x] = uchar(((x / 4) * (y / 3) + i) % 48);
            file.sprites << sprite;
        }
        return file.write(nullptr);
    }();
    return bytes;
}

const QByteArray& largestFixture()
{
    static const QByteArray bytes = fixture("data/3S/intro.sff");
    return bytes;
}

// The global pool's thread count (0 for all cores) while a benchmark runs; all cores after.
struct PoolThreads
{
    explicit PoolThreads(qint64 threads)
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads ? int(threads) : QThread::idealThreadCount());
    }
    ~PoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount()); }
    PoolThreads(const PoolThreads&) = delete;
    PoolThreads& operator=(const PoolThreads&) = delete;
};

void loadBytes(benchmark::State& state, const QByteArray& bytes)
{
    const PoolThreads threads(state.range(0));
    for (auto _ : state) {
        SFFFile file;
        benchmark::DoNotOptimize(file.read(bytes, false, nullptr));
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void BM_SFFLoadLargestFixture(benchmark::State& state) { loadBytes(state, largestFixture()); }
void BM_SFFLoadGenerated5000(benchmark::State& state) { loadBytes(state, generated()); }

// What reading the file's bytes alone costs.
void BM_SFFReadFileBytes(benchmark::State& state)
{
    const QString path = BenchPaths::contentPath(QStringLiteral("data/3S/intro.sff"));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}

void saveBytes(benchmark::State& state, const QByteArray& bytes)
{
    SFFFile file;
    file.read(bytes, false, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.write(nullptr));
}

void BM_SFFSaveLargestFixture(benchmark::State& state) { saveBytes(state, largestFixture()); }
void BM_SFFSaveGenerated5000(benchmark::State& state) { saveBytes(state, generated()); }

// The sprite archive (model, stream cache and items) over the generated file.

// A closed archive's items go to the progressive deleter, which the program's event loop runs
// between user actions and this loop never does: run it, untimed, so that every open finds
// the memory of the one before free again, as it does in the program.
void releaseClosed(benchmark::State& state)
{
    state.PauseTiming();
    KV::ProgressiveDeleter::deleteAll();
    state.ResumeTiming();
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& generatedFile()
{
    static const QString path = [] {
        const QString name = folder().filePath("generated.sff");
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write(generated());
        return name;
    }();
    return path;
}

void BM_SpriteArchiveLoadGenerated5000(benchmark::State& state)
{
    const PoolThreads threads(state.range(0));
    KV::FileSystemArchive& fs = *KV::FileSystemArchive::instance();
    generatedFile();
    for (auto _ : state) {
        {
            MSprites sprites(10);
            benchmark::DoNotOptimize(sprites.fromFile(fs, generatedFile(), 0, nullptr));
        }
        releaseClosed(state);
    }
}

// Argument: 0 a synchronous save; 2 what an asynchronous save costs the calling thread.
void BM_SpriteArchiveSaveGenerated5000(benchmark::State& state)
{
    KV::FileSystemArchive& fs = *KV::FileSystemArchive::instance();
    MSprites sprites(10);
    sprites.fromFile(fs, generatedFile(), 0, nullptr);
    const QString target = folder().filePath("saved.sff");
    const unsigned flags = unsigned(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sprites.toFile(fs, target, flags, nullptr));
        state.PauseTiming();
        sprites.waitForSave();
        state.ResumeTiming();
    }
}

// Corpus archives of each kind of stored pixels: PCX (1.01), RLE8 (2.00) and PNG (2.01).
// Arguments: the file, the global pool's thread count (0 for all cores).
const char* const corpusFiles[] = {"chars/iceman/iceman.sff", "chars/m2y/m2y.sff",
                                   "chars/Syo Kirishima/Syo-Kirishima.sff"};

QString corpusFile(const benchmark::State& state)
{
    return BenchPaths::corpusPath(QLatin1String(corpusFiles[state.range(0)]));
}

void BM_SFFReadCorpus(benchmark::State& state)
{
    QFile file(corpusFile(state));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const PoolThreads threads(state.range(1));
    for (auto _ : state) {
        SFFFile sff;
        benchmark::DoNotOptimize(sff.read(bytes, true, nullptr));
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

// The same decoding from the file, as the archive asks for it (stored forms only): what
// opening the archive adds beyond the file's own work.
void BM_SFFReadCorpusFile(benchmark::State& state)
{
    const QString path = corpusFile(state);
    const PoolThreads threads(state.range(1));
    for (auto _ : state) {
        QFile file(path);
        SFFFile sff;
        sff.keepImages = false;
        benchmark::DoNotOptimize(sff.read(&file, true, nullptr));
    }
}

void BM_SpriteArchiveOpenCorpus(benchmark::State& state)
{
    CacheKindInterface memoryCache(1);
    const PoolThreads threads(state.range(1));
    KV::FileSystemArchive& fs = *KV::FileSystemArchive::instance();
    // The program always watches other files: without one, closing the archive would also end
    // the process's file watcher, a teardown that opening an archive never pays there.
    MSprites watched(10);
    for (auto _ : state) {
        {
            MSprites sprites(10);
            benchmark::DoNotOptimize(sprites.fromFile(fs, corpusFile(state), 0, nullptr));
        }
        releaseClosed(state);
    }
}

// Pixel bytes of every own image of the file, decoded.
qint64 decodedBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    SFFFile sff;
    sff.read(&file, true, nullptr);
    qint64 bytes = 0;
    for (const SFFFile::Sprite& sprite : qAsConst(sff.sprites))
        if (sprite.link < 0)
            bytes += sprite.pixels().sizeInBytes();
    return bytes;
}

// Peak resident memory while opening a corpus archive, over what was resident before, against
// its decoded pixel bytes and its file size (the goal: at most 1.5 x decoded + file). The peak
// is reset through /proc/self/clear_refs before every open; freed memory goes back first.
void BM_SpriteArchiveOpenPeakMemory(benchmark::State& state)
{
    CacheKindInterface memoryCache(1);
    const PoolThreads threads(state.range(1));
    KV::FileSystemArchive& fs = *KV::FileSystemArchive::instance();
    const QString path = corpusFile(state);
    const double decoded = double(decodedBytes(path));
    const double fileSize = double(QFileInfo(path).size());
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const qint64 before = statusBytes("VmRSS:");
        if (!resetResidentPeak()) {
            state.SkipWithError("the peak of resident memory cannot be reset");
            break;
        }
        state.ResumeTiming();
        {
            MSprites sprites(10);
            benchmark::DoNotOptimize(sprites.fromFile(fs, path, 0, nullptr));
            state.PauseTiming();
            peak = std::max(peak, double(statusBytes("VmHWM:") - before));
        }
        KV::ProgressiveDeleter::deleteAll();
        state.ResumeTiming();
    }
    constexpr double MiB = 1024 * 1024;
    state.counters["peak_MiB"] = peak / MiB;
    state.counters["decoded_MiB"] = decoded / MiB;
    state.counters["file_MiB"] = fileSize / MiB;
    state.counters["peak/(1.5dec+file)"] = peak / (1.5 * decoded + fileSize);
}

} // namespace

BENCHMARK(BM_SpriteArchiveOpenPeakMemory)->ArgsProduct({{0, 1, 2}, {1, 0}})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SFFReadCorpus)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SFFReadCorpusFile)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteArchiveOpenCorpus)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteArchiveLoadGenerated5000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteArchiveSaveGenerated5000)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SFFLoadLargestFixture)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SFFLoadGenerated5000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SFFReadFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SFFSaveLargestFixture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SFFSaveGenerated5000)->Unit(benchmark::kMillisecond);
