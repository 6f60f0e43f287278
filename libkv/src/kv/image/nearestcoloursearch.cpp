#include "nearestcoloursearch.h"

#include "kv/core/bgra.h"
#include "kv/image/imageprocessing.h"

#include <emmintrin.h>

#include <limits>

namespace KV {

namespace {

// Where each of the four lanes is nearer than its best so far, its distance and entry.
void keepNearer(__m128i distance, __m128i entry, __m128i& best, __m128i& bestEntry)
{
    const __m128i nearer = _mm_cmplt_epi32(distance, best);
    best = _mm_or_si128(_mm_and_si128(nearer, distance), _mm_andnot_si128(nearer, best));
    bestEntry = _mm_or_si128(_mm_and_si128(nearer, entry), _mm_andnot_si128(nearer, bestEntry));
}

} // namespace

NearestColourSearch::NearestColourSearch(const RGBA* palette) : m_palette(palette)
{
    for (int i = 0; i < 256; ++i) {
        m_redGreen[2 * i] = palette[i].red;
        m_redGreen[2 * i + 1] = palette[i].green;
        m_blueAlpha[2 * i] = palette[i].blue;
        m_blueAlpha[2 * i + 1] = palette[i].alpha;
    }
}

unsigned char NearestColourSearch::operator()(std::uint32_t argb) const
{
    const BGRA pixel(argb);
    // The weighting of a translucent pixel's colour is left to the plain search.
    if (pixel.alpha != 255)
        return nearestColor(pixel, m_palette);
    const __m128i redGreen = _mm_set1_epi32(int(pixel.green) << 16 | pixel.red);
    const __m128i blueAlpha = _mm_set1_epi32(int(pixel.alpha) << 16 | pixel.blue);
    // Two chains, entries 8k..8k+3 and 8k+4..8k+7, so that they run side by side.
    __m128i best[2] = {_mm_set1_epi32(std::numeric_limits<int>::max()), _mm_set1_epi32(std::numeric_limits<int>::max())};
    __m128i bestEntry[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
    __m128i entry[2] = {_mm_setr_epi32(0, 1, 2, 3), _mm_setr_epi32(4, 5, 6, 7)};
    const __m128i step = _mm_set1_epi32(8);
    const auto* rg = reinterpret_cast<const __m128i*>(m_redGreen);
    const auto* ba = reinterpret_cast<const __m128i*>(m_blueAlpha);
    for (int group = 0; group < 64; group += 2) {
        for (int chain = 0; chain < 2; ++chain) {
            const __m128i dRedGreen = _mm_sub_epi16(_mm_load_si128(rg + group + chain), redGreen);
            const __m128i dBlueAlpha = _mm_sub_epi16(_mm_load_si128(ba + group + chain), blueAlpha);
            const __m128i distance = _mm_add_epi32(_mm_madd_epi16(dRedGreen, dRedGreen), _mm_madd_epi16(dBlueAlpha, dBlueAlpha));
            keepNearer(distance, entry[chain], best[chain], bestEntry[chain]);
            entry[chain] = _mm_add_epi32(entry[chain], step);
        }
    }
    alignas(16) int distances[8];
    alignas(16) int entries[8];
    for (int chain = 0; chain < 2; ++chain) {
        _mm_store_si128(reinterpret_cast<__m128i*>(distances + 4 * chain), best[chain]);
        _mm_store_si128(reinterpret_cast<__m128i*>(entries + 4 * chain), bestEntry[chain]);
    }
    // The first entry of the least distance, as the plain search keeps it.
    int nearest = 0;
    for (int lane = 1; lane < 8; ++lane)
        if (distances[lane] < distances[nearest]
            || (distances[lane] == distances[nearest] && entries[lane] < entries[nearest]))
            nearest = lane;
    return static_cast<unsigned char>(entries[nearest]);
}

} // namespace KV
