#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KV {

// The byte-run codes of PCX and RLE8: a byte is either a pixel or a packet whose low six
// bits count the repeats of the byte after it. They differ in how a packet is marked.
enum class RunMark {
    BothTopBits, // 0xC0 and above (PCX)
    Bit6Only,    // 0x40 to 0x7F (RLE8)
};

// The outcome of decoding into a contiguous span.
struct RunDecoding
{
    const std::uint8_t* next; // the first byte not taken
    std::size_t written;      // bytes of the span filled
    bool pastEnd;             // a packet lacked its value byte
};

// Decodes tokens from [p, end) into `out` until `size` bytes are filled or the data end; the
// last run is cut at `size`. While 64 bytes of room remain, every token is written as one
// fixed-size store, whatever its length: real sprites are short literal stretches between
// runs of a dozen bytes, where a memset call per token would cost more than the pixels.
template <RunMark mark>
RunDecoding decodeRuns(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* out, std::size_t size)
{
    constexpr std::size_t Store = 64;
    std::uint8_t* const stop = out + size;
    std::uint8_t* o = out;
    while (stop - o >= std::ptrdiff_t(Store) && end - p >= 2) {
        const std::uint8_t b = p[0];
        const bool run = mark == RunMark::BothTopBits ? b >= 0xC0 : (b & 0xC0) == 0x40;
        std::memset(o, run ? p[1] : b, Store);
        o += run ? std::size_t(b & 0x3F) : 1;
        p += run ? 2 : 1;
    }
    while (o < stop && p < end) {
        const std::uint8_t b = *p++;
        const bool run = mark == RunMark::BothTopBits ? b >= 0xC0 : (b & 0xC0) == 0x40;
        if (!run) {
            *o++ = b;
            continue;
        }
        if (p == end)
            return {p, std::size_t(o - out), true};
        const std::size_t count = std::min<std::size_t>(b & 0x3F, std::size_t(stop - o));
        std::memset(o, *p++, count);
        o += count;
    }
    return {p, std::size_t(o - out), false};
}

} // namespace KV
