// The HTML export's recordings: collecting captures and writing them as animated GIFs.
#include "common/residentmemory.h"
#include "export/gifframe.h"

#include "kv/core/rgba.h"
#include "kv/image/imageprocessing.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>

namespace {

// A game picture of that size: a sky-to-ground backdrop and a figure that has moved by `step`.
QImage capture(QSize size, int step)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(0.7, QColor(200, 180, 140));
    sky.setColorAt(1, QColor(90, 60, 30));
    painter.fillRect(image.rect(), sky);
    const int width = size.width() / 8;
    const QRect figure((step * 7) % (size.width() - width), size.height() / 2, width, size.height() / 3);
    painter.fillRect(figure, QColor(180, 40, 40));
    painter.fillRect(figure.adjusted(width / 4, width / 4, -width / 4, -figure.height() / 2), QColor(240, 200, 160));
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(QRect(10, 10, 200, 40), QString::number(step));
    return image;
}

const QVector<QImage>& distinct640x480()
{
    static const QVector<QImage> captures = [] {
        QVector<QImage> out;
        for (int i = 0; i < 300; ++i)
            out.append(capture(QSize(640, 480), i));
        return out;
    }();
    return captures;
}

// generateGif of 300 distinct 640 x 480 captures. Arguments: 1 shares one table; the threads
// of the global pool, as a machine of that many cores has them (0: this machine's).
void BM_GenerateGif300Distinct(benchmark::State& state)
{
    QVector<GIFFrame> frames;
    for (const QImage& image : distinct640x480())
        appendFrame(frames, image);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.gif"));
    QThreadPool* pool = QThreadPool::globalInstance();
    const int machine = pool->maxThreadCount();
    pool->setMaxThreadCount(state.range(1) > 0 ? int(state.range(1)) : machine);
    for (auto _ : state)
        benchmark::DoNotOptimize(generateGif(path, frames, 100.0f / 30.0f, state.range(0) != 0, true));
    state.counters["threads"] = pool->maxThreadCount();
    pool->setMaxThreadCount(machine);
    state.SetItemsProcessed(qint64(state.iterations()) * frames.size());
}

// The anchor: adaptImageToPalette of the same captures to one table on the calling thread.
void BM_AdaptImageToPalette300OneCore(benchmark::State& state)
{
    KV::RGBA table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = KV::RGBA(quint8(i), quint8(255 - i), quint8(i * 7), 255);
    for (auto _ : state) {
        for (const QImage& image : distinct640x480()) {
            QImage mapped = image;
            KV::adaptImageToPalette(mapped, table);
            benchmark::DoNotOptimize(mapped.constBits());
        }
    }
    state.SetItemsProcessed(qint64(state.iterations()) * distinct640x480().size());
}

// appendFrame of a capture identical to the last one, 1920 x 1080.
void BM_AppendFrameIdentical1080p(benchmark::State& state)
{
    const QImage first = capture(QSize(1920, 1080), 0);
    const QImage again = first.copy();
    QVector<GIFFrame> frames;
    appendFrame(frames, first);
    for (auto _ : state)
        appendFrame(frames, again);
    state.counters["count"] = frames.last().count;
    state.SetBytesProcessed(qint64(state.iterations()) * again.sizeInBytes());
}

// The anchor: memcmp of two 1920 x 1080 captures.
void BM_Memcmp1080p(benchmark::State& state)
{
    const QImage first = capture(QSize(1920, 1080), 0);
    const QImage again = first.copy();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memcmp(first.constBits(), again.constBits(), size_t(first.sizeInBytes())));
    state.SetBytesProcessed(qint64(state.iterations()) * first.sizeInBytes());
}

// The peak resident memory of recording 60 seconds at 60 captures per second, every capture
// 1920 x 1080 and different from the one before, against the captures' own size.
void BM_RecordingPeakMemory60s1080p(benchmark::State& state)
{
    constexpr int Captures = 60 * 60;
    QVector<QImage> poses;
    for (int i = 0; i < 64; ++i)
        poses.append(capture(QSize(1920, 1080), i));
    double peak = 0;
    qint64 kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const qint64 before = statusBytes("VmRSS:");
        if (!resetResidentPeak()) {
            state.SkipWithError("the peak of resident memory cannot be reset");
            break;
        }
        state.ResumeTiming();
        QVector<GIFFrame> frames;
        for (int i = 0; i < Captures; ++i)
            appendFrame(frames, poses.at(i % poses.size()));
        state.PauseTiming();
        peak = std::max(peak, double(statusBytes("VmHWM:") - before));
        kept = 0;
        for (const GIFFrame& frame : frames)
            kept += frame.keptBytes();
        state.ResumeTiming();
    }
    constexpr double MiB = 1024 * 1024;
    const double raw = double(Captures) * double(poses.first().sizeInBytes());
    state.counters["peak_MiB"] = peak / MiB;
    state.counters["kept_MiB"] = double(kept) / MiB;
    state.counters["captures_MiB"] = raw / MiB;
    state.counters["peak/captures"] = peak / raw;
}

} // namespace

BENCHMARK(BM_GenerateGif300Distinct)->ArgsProduct({{1, 0}, {1, 2, 4, 8, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdaptImageToPalette300OneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendFrameIdentical1080p)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcmp1080p)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordingPeakMemory60s1080p)->Iterations(1)->Unit(benchmark::kMillisecond);
