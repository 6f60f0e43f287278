/*
 * Times the three hqx filters on one generated 640 by 480 picture. Source and output buffers are
 * made before the loop, so the filter call alone is measured. Rates count source pixels, which
 * lets the factors 2, 3 and 4 be compared directly.
 */
#include "kv/image/hqx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Pixel art stand-in: flat areas, straight and diagonal edges, a few lone pixels.
std::vector<std::uint32_t> pixelArt(unsigned width, unsigned height)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // Squares of 16 pixels alternate: (20, 5) gives 1 + 0, which is odd, so the first
            // colour.
            std::uint32_t c = ((x / 16 + y / 16) & 1) ? 0xff3060a0u : 0xffe0c080u;
            if ((x + y) % 37 == 0)
                c = 0xff101010u;
            if (x % 53 == 7 && y % 41 == 3)
                c = 0x00ffffffu;
            pixels[std::size_t(y) * width + x] = c;
        }
    }
    return pixels;
}

template <void (*Filter)(unsigned char*, unsigned char*, unsigned int, unsigned int, unsigned int), unsigned N>
void hqxBench(benchmark::State& state)
{
    const unsigned width = 640, height = 480;
    std::vector<std::uint32_t> source = pixelArt(width, height);
    // A source pixel becomes N * N output pixels; for N = 3 the result is 1920 by 1440.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(N) * N * width * height);
    for (auto _ : state) {
        // The last argument is the output row in bytes, 5120 for N = 2.
        Filter(reinterpret_cast<unsigned char*>(source.data()), reinterpret_cast<unsigned char*>(out.data()), width,
               height, 4 * N * width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}

} // namespace

BENCHMARK(hqxBench<HQ2X_Filter, 2>)->Name("HQ2X_640x480")->Unit(benchmark::kMillisecond);
BENCHMARK(hqxBench<HQ3X_Filter, 3>)->Name("HQ3X_640x480")->Unit(benchmark::kMillisecond);
BENCHMARK(hqxBench<HQ4X_Filter, 4>)->Name("HQ4X_640x480")->Unit(benchmark::kMillisecond);
