/*
 * Measures whether a palette effect can be previewed at its interval. An indexed image is set on
 * the view once; each step then only computes 256 new colours from the same base table, hands them
 * to the view and renders it into a pixmap. A plain sleep is timed beside it for comparison.
 */
#include "twoplayer/palfxeffect.h"

#include "kv/widgets/eimagewidget.h"

#include <QImage>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

QImage indexedSprite(int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QVector<QRgb> table(256);
    // Index 0 is fully transparent and the others opaque, so painting meets both cases.
    for (int i = 0; i < 256; ++i)
        table[i] = qRgba(i, 255 - i, (i * 7) & 255, i == 0 ? 0 : 255);
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        // The mask wraps large sums: at x = 1279, y = 719 it is 426 + 143 = 569, stored as 57.
        for (int x = 0; x < width; ++x)
            line[x] = uchar((x / 3 + y / 5) & 255);
    }
    return image;
}

// One preview step of the palette-effect editor: the effect on 256 colours, the colour
// table handed to the image view and the view painted.
void PalFXStep(benchmark::State& state)
{
    const QImage image = indexedSprite(int(state.range(0)), int(state.range(1)));
    EImageWidget view;
    view.setImage(image);
    PalFXEffect effect;
    effect.color = 128;
    effect.sine[0] = 64;
    effect.period = 30;
    KV::RGBA base[256];
    for (int i = 0; i < 256; ++i)
        base[i] = KV::RGBA{uchar(qRed(image.color(i))), uchar(qGreen(image.color(i))), uchar(qBlue(image.color(i))),
                           uchar(qAlpha(image.color(i)))};
    KV::RGBA out[256];
    QPixmap target(view.size());
    int tick = 0;
    for (auto _ : state) {
        // The tick rises by one each iteration, so the effect is computed for successive moments.
        effect.apply(base, out, tick++);
        view.setPalette(out);
        view.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}

// The anchor: the 16 ms interval the preview steps at.
void PalFXInterval(benchmark::State& state)
{
    // Sleeping uses hardly any CPU time, so the wall time is the figure to compare.
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

} // namespace

BENCHMARK(PalFXStep)->Args({320, 240})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(PalFXInterval)->Unit(benchmark::kMillisecond);
