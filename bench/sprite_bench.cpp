#include "support/imagesprite.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using KVTest::ImageSprite;

// A 320 x 240 sprite aligned on a 640 x 480 canvas; the second argument moves it half
// off the canvas, so the clipped path is measured too.
void alignedBench(benchmark::State& state)
{
    const QImage::Format format = state.range(0) ? QImage::Format_ARGB32 : QImage::Format_Indexed8;
    QImage image(320, 240, format);
    if (format == QImage::Format_Indexed8)
        image.setColorTable(QVector<QRgb>(256, qRgb(1, 2, 3)));
    image.fill(1);
    const ImageSprite sprite(image);
    const QPoint axis = state.range(1) ? QPoint(480, 120) : QPoint(160, 120);
    for (auto _ : state)
        benchmark::DoNotOptimize(sprite.aligned(axis, QPoint(320, 240), QPoint(320, 240)));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(alignedBench)->ArgNames({"argb", "clipped"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
