// LZ5 encoding of the worst case, pixels that every distance matches in full (one colour,
// 58 x 65535), against the encoder on real sprites and on noise (indices 0-31 at random, what
// LZ5 holds); zlib over the same real and noisy pixels is the anchor. All count decoded
// pixels a second, so their ratio is per pixel.
#include "common/benchpaths.h"
#include "media/sfffile.h"

#include "kv/image/pixelcodecs.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

// The indexed sprites of the fixtures' version 2 archives.
const std::vector<QImage>& realSprites()
{
    // Read and decoded once, on the first call, then shared by the encoder and zlib benchmarks;
    // both fetch the sprites before their timed loops, so loading is not measured.
    static const std::vector<QImage> sprites = [] {
        std::vector<QImage> out;
        for (const char* path : {"chars/ryuu/ryuu.sff", "stages/LightHouse.sff", "data/3S/intro.sff"}) {
            QFile file(BenchPaths::contentPath(QLatin1String(path)));
            SFFFile sff;
            // An archive that cannot be opened or read is passed over, so the list may be shorter
            // or even empty; encodeAll checks for the empty case.
            if (!file.open(QIODevice::ReadOnly) || !sff.read(file.readAll(), false, nullptr))
                continue;
            for (const SFFFile::Sprite& sprite : qAsConst(sff.sprites)) {
                const QImage image = sprite.pixels();
                // Other formats are dropped because the pixels are handled as one byte each:
                // compressAll takes width bytes from a row.
                if (image.format() == QImage::Format_Indexed8)
                    out.push_back(image);
            }
        }
        return out;
    }();
    return sprites;
}

void setPixelRate(benchmark::State& state, const std::vector<QImage>& images)
{
    // The sum covers one pass over the images, and the counter's flag multiplies it by the
    // iterations before dividing by the time. The uniform image has 58 x 65535 = 3,801,030 pixels,
    // so a pass of 10 ms would show about 380 Mpx/s.
    double pixels = 0;
    for (const QImage& image : images)
        pixels += double(image.width()) * image.height();
    state.counters["Mpx/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void encodeAll(benchmark::State& state, const std::vector<QImage>& images)
{
    if (images.empty()) {
        state.SkipWithError("no sprites found in the fixtures");
        // SkipWithError does not leave the function, so the return is needed to keep the loop from
        // being entered.
        return;
    }
    for (auto _ : state) {
        for (const QImage& image : images) {
            // A new array for each image keeps one output from following another; its growth is
            // part of the measured time.
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            benchmark::DoNotOptimize(KV::saveLZ5(image, &buffer, true));
        }
    }
    setPixelRate(state, images);
}

// Noisy sprites of 32 colours, 3.8 Mpx in all.
const std::vector<QImage>& noisySprites()
{
    static const std::vector<QImage> sprites = [] {
        std::vector<QImage> out;
        // A fixed seed gives the same noise in every run, so results can be compared; the unsigned
        // arithmetic below wraps at 32 bits by definition.
        std::uint32_t seed = 7;
        for (int i = 0; i < 15; ++i) {
            QImage image(640, 400, QImage::Format_Indexed8);
            for (int y = 0; y < image.height(); ++y) {
                uchar* line = image.scanLine(y);
                for (int x = 0; x < image.width(); ++x) {
                    seed = seed * 1103515245u + 12345u;
                    // Bits 16 to 20 are taken since the low bits of such a generator repeat after
                    // short periods; the mask keeps the index within 0-31.
                    line[x] = uchar((seed >> 16) & 31);
                }
            }
            out.push_back(image);
        }
        return out;
    }();
    return sprites;
}

void BM_LZ5EncodeNoise(benchmark::State& state)
{
    encodeAll(state, noisySprites());
}

void BM_LZ5EncodeRealSprites(benchmark::State& state)
{
    encodeAll(state, realSprites());
}

void BM_LZ5EncodeUniform(benchmark::State& state)
{
    QImage image(58, 65535, QImage::Format_Indexed8);
    // Sets the index 7 in every pixel; no colour table is given.
    image.fill(7);
    encodeAll(state, {image});
}

// zlib's default level over the rows of the same sprites.
void compressAll(benchmark::State& state, const std::vector<QImage>& images)
{
    std::vector<QByteArray> rows;
    for (const QImage& image : images) {
        QByteArray bytes;
        // Copies row by row because QImage pads each scan line to a multiple of four bytes: a row
        // 58 pixels wide takes 60, and the padding would count as input.
        for (int y = 0; y < image.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
        rows.push_back(bytes);
    }
    std::vector<Bytef> out;
    for (auto _ : state) {
        for (const QByteArray& bytes : rows) {
            // Set anew for each image, as compress2 reads length as the room in out and overwrites
            // it with the compressed size.
            uLongf length = compressBound(uLong(bytes.size()));
            out.resize(length);
            compress2(out.data(), &length, reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()),
                      Z_DEFAULT_COMPRESSION);
            benchmark::DoNotOptimize(out.data());
        }
    }
    setPixelRate(state, images);
}

void BM_ZlibRealSprites(benchmark::State& state)
{
    compressAll(state, realSprites());
}

void BM_ZlibNoise(benchmark::State& state)
{
    compressAll(state, noisySprites());
}

} // namespace

BENCHMARK(BM_LZ5EncodeRealSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZ5EncodeUniform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibRealSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZ5EncodeNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibNoise)->Unit(benchmark::kMillisecond);
