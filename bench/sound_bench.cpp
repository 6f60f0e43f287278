// Decoding the sounds of the largest fixture SND, and FLAC encoding of the same sounds
// against the `flac` command-line encoder (Debian package "flac": scripts/install-deps --bench).
#include "common/benchpaths.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/sound_editor/resample.h"
#include "kv/sound_editor/wav.h"
#include "kv/sound_editor/flac/flac.h"
#include "media/msound.h"
#include "media/msounds.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times four things over one set of sounds: decoding WAV images, decoding them to 16 bits, FLAC
// encoding in process, and the external encoder. images() loads the archive once and keeps the
// result, and the helpers and benchmarks work from that shared list. samples() decodes it for the
// in-process encoder, while the command-line run writes the same images to disk. The four
// throughputs are in bytes of WAV image, from totalBytes(), so encoder rates count input, not FLAC
// output.
const QString Largest = BenchPaths::contentPath(QStringLiteral("data/3S/sf3ts_lifebars.snd"));

// Every sound of the fixture as the WAV image the archive stores.
const QVector<QByteArray>& images()
{
    // Loaded on the first call and kept for the process. A failed load is kept too, as an empty
    // list, which is what BM_SoundDecodeLargestSnd tests for.
    static const QVector<QByteArray> result = [] {
        QVector<QByteArray> list;
        MSounds sounds(100);
        if (!sounds.fromFile(*KV::FileSystemArchive::instance(), Largest, 0, nullptr))
            return list;
        for (unsigned i = 0; i < sounds.count(); ++i) {
            KV::SoundSample sample;
            sample.info = sounds.at(i)->sampleInformation();
            sample.data = sounds.at(i)->sampleData();
            // Sounds without data are left out, so a position in the list can differ from the
            // sound's index in the archive, and the "sounds" counter leaves them out as well.
            if (sample.data.isEmpty())
                continue;
            QByteArray image;
            QBuffer buffer(&image);
            KV::soundToWAV(sample, &buffer);
            list.append(image);
        }
        return list;
    }();
    return result;
}

QVector<KV::SoundSample> samples()
{
    QVector<KV::SoundSample> list;
    // Taken by value because QBuffer needs a non-const array; implicit sharing keeps this from
    // copying the bytes.
    for (QByteArray image : images()) {
        QBuffer buffer(&image);
        list.append(KV::soundFromWAV(&buffer));
    }
    return list;
}

qint64 totalBytes()
{
    qint64 bytes = 0;
    for (const QByteArray& image : images())
        bytes += image.size();
    return bytes;
}

void BM_SoundDecodeLargestSnd(benchmark::State& state)
{
    if (images().isEmpty()) {
        state.SkipWithError("the fixture does not load");
        return;
    }
    for (auto _ : state)
        for (QByteArray image : images()) {
            QBuffer buffer(&image);
            benchmark::DoNotOptimize(KV::soundFromWAV(&buffer).data.constData());
        }
    state.SetBytesProcessed(state.iterations() * totalBytes());
    state.counters["sounds"] = images().size();
}
BENCHMARK(BM_SoundDecodeLargestSnd)->Unit(benchmark::kMillisecond);

// Decoding as the player does it: every sound ready to play, in 16 bits.
void BM_SoundDecodeToPlayable(benchmark::State& state)
{
    for (auto _ : state)
        for (QByteArray image : images()) {
            QBuffer buffer(&image);
            KV::SoundSample sample = KV::soundFromWAV(&buffer);
            // Only the bit depth of the target differs, so rate and channels are requested
            // unchanged. A 16-bit sound skips the call and costs just its decoding.
            if (sample.info.bits != 16) {
                KV::SampleInfo target = sample.info;
                target.bits = 16;
                KV::resampleSound(sample, target);
            }
            benchmark::DoNotOptimize(sample.data.constData());
        }
    state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_SoundDecodeToPlayable)->Unit(benchmark::kMillisecond);

void BM_SoundFlacEncode(benchmark::State& state)
{
    // Decoded before the loop, so the time is the encoder's alone, with the growth of the output
    // array included.
    const QVector<KV::SoundSample> list = samples();
    for (auto _ : state)
        for (const KV::SoundSample& sample : list) {
            QByteArray flac;
            QBuffer buffer(&flac);
            KV::soundToFLAC(sample, &buffer);
            benchmark::DoNotOptimize(flac.constData());
        }
    state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_SoundFlacEncode)->Unit(benchmark::kMillisecond);

// The anchor: the reference encoder at the same level over the same sounds, written once as
// WAV files; the time counted is the encoder's run, manually timed.
void BM_SoundFlacEncodeCommandLine(benchmark::State& state)
{
    const QString flac = QStandardPaths::findExecutable(QStringLiteral("flac"));
    if (flac.isEmpty()) {
        state.SkipWithError("no flac encoder: scripts/install-deps --bench");
        return;
    }
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < images().size(); ++i) {
        // Named by list position: 0.wav, 1.wav and so on. The file closes at the end of each pass,
        // which flushes it before the encoder starts, and the directory lives until the function
        // returns.
        const QString path = dir.filePath(QStringLiteral("%1.wav").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(images().at(i));
        files.append(path);
    }
    // -f is needed from the second iteration on: the first leaves its .flac files beside the WAVs,
    // and without the flag the encoder refuses to overwrite them.
    const QStringList arguments = QStringList{QStringLiteral("-8"), QStringLiteral("-f"), QStringLiteral("-s"),
                                              QStringLiteral("--no-padding"), QStringLiteral("--no-seektable")}
                                  + files;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(flac, arguments);
        // -1 waits without a time limit. A process that cannot start also ends up here, since the
        // wait then returns false.
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("the flac encoder failed");
            break;
        }
        // Manual time is given in seconds: 250,000,000 ns becomes 0.25. It counts because the
        // registration asks for UseManualTime, and it includes starting the process.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_SoundFlacEncodeCommandLine)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
