/*
 * Pairs three image editor operations on 1024 by 1024 pixels with plain baselines that report the
 * same item count, so their rates compare directly. Two helpers build the indexed and the ARGB
 * layers, and the palette makes the indexed ones translucent. Setup stays ahead of the timed
 * loops. Inside them, the composite is told that its layers changed and the fill gets a new
 * colour, so that each pass has real work to do.
 */
#include "support/tablepalette.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagerenderer.h"
#include "kv/imageeditor/indexpainter.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

// The image canvas's hot paths against what the same pixels cost at the least: a merge of
// translucent indexed layers against a byte loop over them, the view's composite against a
// QPainter drawing the same layers, a flood fill against memset.
namespace {

constexpr int side = 1024;
// IndexedMergeByteLoop divides by this count with a shift of 2, so the two must change together.
constexpr int layerCount = 4;

// Blocks of 8 translucent colours, shifted per layer, as painted sprite layers look.
QImage translucentLayer(int layer)
{
    QImage image(side, side, QImage::Format_Indexed8);
    for (int y = 0; y < side; ++y) {
        // Layer n uses the indices 8n + 1 to 8n + 8, so layers share no colour and index 0 stays
        // unused. In layer 2, the pixel (50, 90) gets (2 + 2 + 6) % 8 = 2, so 1 + 2 + 16 = 19.
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x)
            line[x] = uchar(1 + ((x / 24 + y / 40 + layer * 3) % 8) + layer * 8);
    }
    return image;
}

// Entries 1 to 63 are half transparent, which covers the highest index the layers use, 32. Entry 0
// is fully transparent.
struct Palette : TablePalette
{
    Palette()
    {
        // The cast wraps the blue value: entry 40 has 280 - 256 = 24.
        for (int i = 1; i < 64; ++i)
            table[i] = KV::RGBA(uchar(i * 4), uchar(255 - i * 4), uchar(i * 7), 128);
        table[0].alpha = 0;
    }
};

void IndexedMerge(benchmark::State& state)
{
    // Declared before the canvas, which is given its address, so it outlives the canvas.
    Palette palette;
    KV::ImageCanvas canvas(&palette);
    canvas.setFormat(KV::ImageCanvas::Indexed, false);
    canvas.setSize(QSize(side, side), QPoint(), false);
    for (int i = 0; i < layerCount; ++i)
        canvas.newRasterLayer(translucentLayer(i), 0);
    // The layers stay the same between passes; mergeLayers() is called anew on them each time.
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas.mergeLayers(nullptr).constBits());
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The anchor: one pass over the four layers' bytes per pixel.
void IndexedMergeByteLoop(benchmark::State& state)
{
    std::vector<QImage> layers;
    for (int i = 0; i < layerCount; ++i)
        layers.push_back(translucentLayer(i));
    QImage result(side, side, QImage::Format_Indexed8);
    for (auto _ : state) {
        for (int y = 0; y < side; ++y) {
            // Row pointers are fetched once per row, which leaves the inner loop with nothing but
            // byte reads.
            const uchar* lines[layerCount];
            for (int i = 0; i < layerCount; ++i)
                lines[i] = layers[size_t(i)].constScanLine(y);
            uchar* out = result.scanLine(y);
            for (int x = 0; x < side; ++x) {
                // Four bytes can add up to 1020, too much for a uchar.
                unsigned sum = 0;
                for (int i = 0; i < layerCount; ++i)
                    sum += lines[i][x];
                // A plain average of the indices, not a blend of colours: 3, 11, 19 and 27 give 60
                // >> 2 = 15. It stands for the least work that still reads the four layers.
                out[x] = uchar(sum >> 2);
            }
        }
        benchmark::DoNotOptimize(result.constBits());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// One flat colour at alpha 128, so layers below show through and must be blended. Layer 3 is (120,
// 110, 90).
QImage argbLayer(int layer)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(qRgba(40 * layer, 200 - 30 * layer, 90, 128));
    return image;
}

void CompositeRebuild(benchmark::State& state)
{
    auto palette = std::make_unique<Palette>();
    auto* renderer = new KV::ImageRenderer(palette.get());
    KV::ImageCanvas& canvas = renderer->canvas();
    canvas.setFormat(KV::ImageCanvas::RGBA, false);
    canvas.setSize(QSize(side, side), QPoint(), false);
    for (int i = 0; i < layerCount; ++i)
        canvas.newRasterLayer(argbLayer(i), 0);
    for (auto _ : state) {
        // Announces a change before the image is fetched, so that the pass measures a rebuild and
        // not the return of a finished composite.
        renderer->layerChanged();
        benchmark::DoNotOptimize(renderer->cacheImage().constBits());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The anchor: QPainter drawing the four layers onto an RGB32 image.
void CompositeQPainter(benchmark::State& state)
{
    std::vector<QImage> layers;
    for (int i = 0; i < layerCount; ++i)
        layers.push_back(argbLayer(i));
    QImage target(side, side, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        // Runs from the last layer down to the first, which leaves layer 0 on top.
        for (int i = layerCount - 1; i >= 0; --i)
            painter.drawImage(0, 0, layers[size_t(i)]);
        // Ends painting before the pixels are read; the painter's own setup and end are part of
        // the measured time.
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The image has a single colour, so a fill from the centre spreads over the whole of it.
void FloodFill(benchmark::State& state)
{
    Palette palette;
    KV::ImageSelection selection;
    selection.setSize(QSize(side, side));
    IndexPainter painter(&palette, &selection);
    QImage image(side, side, QImage::Format_Indexed8);
    painter.setImage(&image);
    // Differs from the 0 the image is filled with, so the first pass has pixels to change.
    uchar colour = 1;
    image.fill(0);
    for (auto _ : state) {
        // Each fill turns the whole image into the next colour.
        painter.setColor(colour);
        painter.floodFill(QPoint(side / 2, side / 2), true);
        // Alternates 1 and 2, so the new colour never equals the one in the image; a fill with the
        // same colour would have nothing to change.
        colour = uchar(colour == 1 ? 2 : 1);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// Writes the same number of pixels with the same alternating colours, but without any search for
// the area's edge.
void FloodFillMemset(benchmark::State& state)
{
    QImage image(side, side, QImage::Format_Indexed8);
    uchar colour = 1;
    for (auto _ : state) {
        for (int y = 0; y < side; ++y)
            std::memset(image.scanLine(y), colour, side);
        colour = uchar(colour == 1 ? 2 : 1);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

} // namespace

// An operation and its baseline share the start of their names, so a filter on
// ImageRenderer_Composite runs both.
BENCHMARK(IndexedMerge)->Name("ImageCanvas_IndexedMerge_4x1024")->Unit(benchmark::kMillisecond);
BENCHMARK(IndexedMergeByteLoop)->Name("ImageCanvas_IndexedMerge_4x1024_ByteLoop")->Unit(benchmark::kMillisecond);
BENCHMARK(CompositeRebuild)->Name("ImageRenderer_Composite_4x1024")->Unit(benchmark::kMillisecond);
BENCHMARK(CompositeQPainter)->Name("ImageRenderer_Composite_4x1024_QPainter")->Unit(benchmark::kMillisecond);
BENCHMARK(FloodFill)->Name("IndexPainter_FloodFill_1024")->Unit(benchmark::kMillisecond);
BENCHMARK(FloodFillMemset)->Name("IndexPainter_FloodFill_1024_Memset")->Unit(benchmark::kMillisecond);
