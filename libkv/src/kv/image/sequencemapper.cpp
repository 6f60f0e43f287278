#include "sequencemapper.h"

#include "kv/image/imageprocessing.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace KV {

namespace {

using Word = std::uint32_t;

// A recording's backdrop alone can have a few hundred colours.
constexpr int SlotBits = 12;
// Pixels compared with the previous picture at a time: a moved figure changes few of a row's.
constexpr int Block = 16;
// Shorter runs are stored one by one rather than through memset.
constexpr int ShortRun = 8;

// Where the run of `colour` that goes on at `x` ends, four pixels compared at a time.
int runEnd(const Word* in, int x, int width, Word colour)
{
    const __m128i four = _mm_set1_epi32(int(colour));
    for (; width - x >= 4; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi32(pixels, four));
        if (equal != 0xFFFF)
            return x + __builtin_ctz(~unsigned(equal)) / 4;
    }
    while (x < width && in[x] == colour)
        ++x;
    return x;
}

std::array<RGBA, 256> copyOf(const RGBA* palette)
{
    std::array<RGBA, 256> out;
    std::copy(palette, palette + 256, out.begin());
    return out;
}

} // namespace

SequenceMapper::SequenceMapper(const RGBA* palette)
    : m_palette(copyOf(palette)), m_mapper(NearestColourSearch(m_palette.data()), SlotBits), m_opaqueTable(256),
      m_clearTable(256)
{
    for (int i = 0; i < 256; ++i) {
        m_clearTable[i] = m_palette[i].toArgb();
        m_opaqueTable[i] = m_clearTable[i] | 0xff000000u;
    }
}

bool SequenceMapper::maps(const RGBA* palette) const
{
    return std::equal(m_palette.begin(), m_palette.end(), palette);
}

QImage SequenceMapper::map(const QImage& image, const QImage* previous, const QImage& previousIndices)
{
    // RGB32 is read as it is, its alpha byte taken as opaque; other formats are mapped whole.
    const bool opaque = image.format() == QImage::Format_RGB32;
    if (!opaque && image.format() != QImage::Format_ARGB32) {
        QImage out = image;
        adaptImageToPalette(out, m_palette.data(), ColourMemory::RecentColours);
        return out;
    }
    QImage out(image.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    out.setColorTable(opaque ? m_opaqueTable : m_clearTable);
    const bool againstPrevious = previous && previous->size() == image.size() && previous->format() == image.format()
                              && previousIndices.size() == image.size()
                              && previousIndices.format() == QImage::Format_Indexed8;
    const Word alpha = opaque ? 0xff000000u : 0u;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const Word* in = reinterpret_cast<const Word*>(image.constScanLine(y));
        uchar* line = out.scanLine(y);
        if (againstPrevious)
            mapAgainst(in, reinterpret_cast<const Word*>(previous->constScanLine(y)), previousIndices.constScanLine(y),
                       line, width, alpha);
        else
            mapRuns(in, line, width, alpha);
    }
    return out;
}

void SequenceMapper::mapRuns(const Word* in, uchar* out, int width, Word alpha)
{
    for (int x = 0; x < width;) {
        const Word colour = in[x];
        const int end = runEnd(in, x + 1, width, colour);
        const uchar index = m_mapper(colour | alpha);
        if (end - x < ShortRun)
            std::fill(out + x, out + end, index);
        else
            std::memset(out + x, index, std::size_t(end - x));
        x = end;
    }
}

void SequenceMapper::mapAgainst(const Word* in, const Word* before, const uchar* beforeIndices, uchar* out, int width,
                                Word alpha)
{
    if (std::memcmp(in, before, std::size_t(width) * sizeof(Word)) == 0) {
        std::memcpy(out, beforeIndices, std::size_t(width));
        return;
    }
    for (int x = 0; x < width; x += Block) {
        const int count = std::min(Block, width - x);
        if (std::memcmp(in + x, before + x, std::size_t(count) * sizeof(Word)) == 0)
            std::memcpy(out + x, beforeIndices + x, std::size_t(count));
        else
            mapRuns(in + x, out + x, count, alpha);
    }
}

} // namespace KV
