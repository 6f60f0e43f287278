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

// Flags (the top bit of each byte) the packet markers among the 8 bytes of w, read
// little-endian: a byte's bit 6 is shifted onto its bit 7.
template <RunMark mark>
std::uint64_t packetMarks(std::uint64_t w)
{
    constexpr std::uint64_t TopBits = 0x8080808080808080ull;
    return (mark == RunMark::BothTopBits ? w : ~w) & (w << 1) & TopBits;
}

inline std::uint64_t loadLittleEndian64(const std::uint8_t* p)
{
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i)
        w = (w << 8) | p[i];
    return w;
}

// Position of the lowest flagged byte of non-zero marks.
inline unsigned lowestSetByte(std::uint64_t marks)
{
    return unsigned(__builtin_ctzll(marks)) >> 3;
}

// Writes the run packet at p as `store` bytes (the room there) and steps over it.
inline void takeRun(std::uint8_t*& o, const std::uint8_t*& p, std::size_t store)
{
    std::memset(o, p[1], store);
    o += p[0] & 0x3F;
    p += 2;
}

// Decodes tokens from [p, end) into `out` until `size` bytes are filled or the data end; the
// last run is cut at `size`. While 72 bytes of room remain, a run is written as one
// fixed-size store whatever its length, and the pixel bytes up to the next packet (at most
// 8) as one 8-byte copy: a memset or memcpy call per token would cost more than the pixels.
// PCX sprites alternate short literal stretches and runs, so a step takes a stretch and the
// run after it, which saves the mispredicted guess of the next token's kind; RLE8 sprites
// mostly chain runs, where that costs more than it saves (measured on real sprites).
template <RunMark mark>
RunDecoding decodeRuns(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* out, std::size_t size)
{
    constexpr std::size_t Store = 64;
    constexpr std::size_t Literals = 8;
    constexpr bool stretchThenRun = mark == RunMark::BothTopBits;
    std::uint8_t* const stop = out + size;
    std::uint8_t* o = out;
    // The packet's value byte may be the ninth byte read.
    while (stop - o >= std::ptrdiff_t(Literals + Store) && end - p > std::ptrdiff_t(Literals)) {
        const std::uint64_t marks = packetMarks<mark>(loadLittleEndian64(p));
        if (!stretchThenRun && (marks & 0x80)) {
            takeRun(o, p, Store);
            continue;
        }
        const unsigned literal = marks ? lowestSetByte(marks) : Literals;
        std::memcpy(o, p, Literals);
        o += literal;
        p += literal;
        if (stretchThenRun && literal < Literals)
            takeRun(o, p, Store);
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
