// Safe saves, letter-case repair and natural sorting of file names.
#include "kv/archive/archive.h"
#include "kv/widgets/filedialogs.h"
#include "kv/archive/filesystemarchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times three file helpers on inputs made before the loop: rewriting an existing file through the
// archive, finding a file whose path is given in another letter case, and sorting numbered names.
// The disk work happens in temporary directories that go when the benchmark returns.
void BM_SafeSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kfm.cns"));
    const QByteArray content(int(state.range(0)), 'x');
    KV::FileSystemArchive& disk = *KV::FileSystemArchive::instance();
    QFile seed(path);
    seed.open(QIODevice::WriteOnly);
    seed.write(content);
    seed.close();
    for (auto _ : state) {
        QIODevice* device = disk.openFile(path, QIODevice::WriteOnly);
        device->write(content);
        // The close is timed together with the write, as part of the save.
        benchmark::DoNotOptimize(disk.closeFile(device));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SafeSave)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void BM_FixFileCase(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    QDir(base).mkpath(QStringLiteral("Chars/KFM/Sprites"));
    for (int i = 0; i < 50; ++i) {
        QFile file(base + QStringLiteral("Chars/KFM/File%1.def").arg(i));
        file.open(QIODevice::WriteOnly);
    }
    KV::FileSystemArchive& disk = *KV::FileSystemArchive::instance();
    // The request differs from the disk in separators and letter case: the file is stored as
    // Chars/KFM/File49.def, the last of the 50 made above.
    for (auto _ : state)
        benchmark::DoNotOptimize(KV::fixFileCase(base, disk, QStringLiteral("chars\\kfm\\file49.DEF")));
}
BENCHMARK(BM_FixFileCase)->Unit(benchmark::kMicrosecond);

void BM_SortFileNames(benchmark::State& state)
{
    QStringList names;
    // Scatters the numbers without repeats: 1000 gives 19000, 999 gives 11081.
    for (int i = int(state.range(0)); i > 0; --i)
        names << QStringLiteral("/sprites/shot%1.png").arg(i * 7919 % 100000);
    for (auto _ : state) {
        // The sort works in place, so each iteration needs the unsorted names again; the copy is
        // timed too.
        QStringList copy = names;
        KV::sortFileNames(copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SortFileNames)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
