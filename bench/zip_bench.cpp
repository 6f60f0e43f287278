// The zip extension: rebuilding a large zip with a few changed entries, and the journal's
// cost per save. Each runs its anchor beside it.
#include "support/nullinterface.h"

#include "cache/zipcache.h"

#include "kv/archive/filesystemarchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// 1 << 20 is 1,048,576 bytes.
constexpr int megabyte = 1 << 20;
constexpr int largeEntries = 100; // one megabyte each
constexpr int changedEntries = 5;

// Installs itself as the global interface when constructed, so each benchmark makes one before its
// ZipCache. The settings path it gives lies inside the benchmark's temporary folder, which takes
// the files there away with it.
class BenchInterface : public KVTest::NullInterface
{
public:
    explicit BenchInterface(const QString& settings) : m_settings(settings) { setGlobalInterface(this); }
    QString settingsPath() const override { return m_settings; }

private:
    QString m_settings;
};

// Repeatable bytes that deflate can hardly shrink. The seed steps through a linear congruential
// sequence that wraps at 32 bits, and the top byte is taken because the low bits of such a
// sequence repeat after short periods.
QByteArray noise(int size, quint32 seed)
{
    // Filling the array first would be wasted, as the loop writes each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

// Repetitive script text, which compresses well; the seed goes into each header, so different
// seeds give different content.
QByteArray text(int size, int seed)
{
    QByteArray bytes;
    // The last block can pass `size` by less than its own length, about 40 bytes at the sizes used
    // here, so 64 spare bytes avoid a reallocation.
    bytes.reserve(size + 64);
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "[State " + QByteArray::number(seed) + ", " + QByteArray::number(i) + "]\ntype = ChangeState\n";
    // Cuts to the exact size, in the middle of a line if need be.
    bytes.truncate(size);
    return bytes;
}

// Stored (method 0) entries: the zip is as large as its content and quick to make.
void writeZip(const QString& path, int count, int size, bool noisy)
{
    QuaZip zip(path);
    zip.open(QuaZip::mdCreate);
    for (int i = 0; i < count; ++i) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("chars/entry%1.bin").arg(i)), nullptr, 0, 0);
        // The entry number is the seed, so no two entries start from the same one.
        file.write(noisy ? noise(size, quint32(i)) : text(size, i));
        // A zip takes one entry at a time: this one has to be closed before the next is opened.
        file.close();
    }
    // Writes the central directory, without which the entries could not be found.
    zip.close();
}

// `dir` has to stay above `path`, whose initializer uses it; the constructor body then writes the
// zip with both ready.
struct LargeZip
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("large.zip"));
    LargeZip() { writeZip(path, largeEntries, megabyte, true); }
};

// Built on the first call, and shared by the rebuild and its anchor so that the cost of making it
// falls outside both loops. The folder goes when the program ends.
LargeZip& largeZip()
{
    static LargeZip zip;
    return zip;
}

// Times flush() alone: opening the cache, saving the changed entries and destroying the cache all
// happen with the clock paused.
void BM_ZipRebuild100MBWith5MBChanged(benchmark::State& state)
{
    LargeZip& zip = largeZip();
    BenchInterface application(zip.dir.filePath(QStringLiteral("settings")));
    std::vector<QByteArray> changes;
    for (int i = 0; i < changedEntries; ++i)
        changes.push_back(text(megabyte, 1000 + i));
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_unique<ZipCache>(zip.path, false);
        for (int i = 0; i < changedEntries; ++i) {
            // A step of 20 spreads the changes over the zip: entries 0, 20, 40, 60 and 80 of 100.
            QIODevice* device = cache->file(QStringLiteral("chars/entry%1.bin").arg(i * 20), QIODevice::WriteOnly);
            device->write(changes[size_t(i)]);
            cache->closeFile(device);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(cache->flush());
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
    // The size is read after the loop and counted once for each pass, which gives a rate the
    // anchor can be compared with.
    state.SetBytesProcessed(state.iterations() * qint64(QFile(zip.path).size()));
}
BENCHMARK(BM_ZipRebuild100MBWith5MBChanged)->Unit(benchmark::kMillisecond)->Iterations(5);

// The anchor: a plain copy of the file plus zlib's deflate of the changed bytes.
void BM_ZipRebuildAnchorCopyAndDeflate(benchmark::State& state)
{
    LargeZip& zip = largeZip();
    const QString copy = zip.dir.filePath(QStringLiteral("copy.zip"));
    QByteArray changed;
    for (int i = 0; i < changedEntries; ++i)
        changed += text(megabyte, 1000 + i);
    // compressBound gives the worst case for this input, so compress2 cannot run out of room.
    std::vector<Bytef> out(compressBound(uLong(changed.size())));
    for (auto _ : state) {
        // QFile::copy does not overwrite, so without this each pass after the first would copy
        // nothing.
        QFile::remove(copy);
        benchmark::DoNotOptimize(QFile::copy(zip.path, copy));
        // compress2 takes the room available from this variable and puts the compressed size back
        // into it, so it is set again each pass.
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(compress2(out.data(), &length, reinterpret_cast<const Bytef*>(changed.constData()),
                                           uLong(changed.size()), Z_DEFAULT_COMPRESSION));
    }
    state.SetBytesProcessed(state.iterations() * qint64(QFile(zip.path).size()));
}
BENCHMARK(BM_ZipRebuildAnchorCopyAndDeflate)->Unit(benchmark::kMillisecond)->Iterations(5);

// The saves step through the entries by 25, and the last is 199 * 25 = 4975, just inside the
// 5,000.
constexpr int journalEntries = 5000;
constexpr int saves = 200;

// 200 saves of entries of a 5,000-entry archive: each rewrites the journal.
void BM_ZipJournal200SavesOf5000Entries(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.zip"));
    writeZip(path, journalEntries, 200, false);
    BenchInterface application(dir.filePath(QStringLiteral("settings")));
    const QByteArray content = text(4000, 7);
    for (auto _ : state) {
        // Unlike in the rebuild, opening the cache counts here, spread over the 200 saves.
        ZipCache cache(path, false);
        for (int i = 0; i < saves; ++i) {
            QIODevice* device = cache.file(QStringLiteral("chars/entry%1.bin").arg(i * 25), QIODevice::WriteOnly);
            device->write(content);
            benchmark::DoNotOptimize(cache.closeFile(device));
        }
        state.PauseTiming();
        // This is the cache's own reset(), left out of the time; the destructor runs after the
        // clock has resumed.
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZipJournal200SavesOf5000Entries)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: 200 safe saves of the same content to the file system (write, sync, rename).
void BM_ZipJournalAnchor200SafeSaves(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry.cns"));
    const QByteArray content = text(4000, 7);
    KV::FileSystemArchive& disk = *KV::FileSystemArchive::instance();
    for (auto _ : state) {
        for (int i = 0; i < saves; ++i) {
            QIODevice* device = disk.openFile(path, QIODevice::WriteOnly);
            device->write(content);
            benchmark::DoNotOptimize(disk.closeFile(device));
        }
    }
}
BENCHMARK(BM_ZipJournalAnchor200SafeSaves)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
