// Load and save of the largest SND of the fixtures.
#include "kv/archive/filesystemarchive.h"
#include "media/msound.h"
#include "media/msounds.h"
#include "kv/core/progressivedeleter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString Largest = QStringLiteral(KV_FIXTURES_DIR "/data/3S/sf3ts_lifebars.snd");

void BM_SndLoad(benchmark::State& state)
{
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    MSounds sounds(100);
    for (auto _ : state) {
        if (!sounds.fromFile(*archive, Largest, 0, nullptr)) {
            state.SkipWithError("the fixture does not load");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(Largest).size());
    state.counters["sounds"] = sounds.count();
}
BENCHMARK(BM_SndLoad)->Unit(benchmark::kMillisecond);

// The writer alone, into memory.
void BM_SndWrite(benchmark::State& state)
{
    MSounds sounds(100);
    sounds.fromFile(*KV::FileSystemArchive::instance(), Largest, 0, nullptr);
    QVector<MSounds::SoundData> records;
    for (unsigned i = 0; i < sounds.count(); ++i) {
        const MSound* sound = sounds.at(i);
        records.append({nullptr, sound->data()->item(), sound->sampleInformation(), sound->item()});
    }
    qint64 size = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        MSounds::toFile(&buffer, records, MSounds::Version4, MSounds::newHeader(), nullptr);
        size = bytes.size();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_SndWrite)->Unit(benchmark::kMillisecond);

// A whole save through the file system's safe save.
void BM_SndSave(benchmark::State& state)
{
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.snd"));
    MSounds sounds(100);
    sounds.fromFile(*archive, Largest, 0, nullptr);
    for (auto _ : state)
        if (!sounds.toFile(*archive, target, MSounds::CopyFlag, nullptr))
            state.SkipWithError("the save failed");
    state.SetBytesProcessed(state.iterations() * QFileInfo(target).size());
}
BENCHMARK(BM_SndSave)->Unit(benchmark::kMillisecond);

} // namespace
