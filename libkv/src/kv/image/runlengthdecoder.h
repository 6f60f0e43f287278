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

// The old bytes of a span that fixed-size stores reach before the tokens do. A store at o
// never reaches past o + Chunk, and o never passes what the stores reached, so the bytes a
// later token may not cover always lie within the last 2 * Chunk reached: they are taken in
// chunks of Chunk before the stores reach them, and put back where no token covered them.
template <std::size_t Chunk>
class SpanOverreach
{
public:
    SpanOverreach(std::uint8_t* out, std::uint8_t* stop) : m_out(out), m_stop(stop), m_reached(out) {}

    // Before a store of at most Chunk bytes at o.
    void reach(const std::uint8_t* o, std::size_t length)
    {
        if (o + length <= m_reached)
            return;
        std::memcpy(m_old + ((m_reached - m_out) & (2 * Chunk - 1)), m_reached,
                    std::min(Chunk, std::size_t(m_stop - m_reached)));
        m_reached += Chunk;
    }

    // Puts the old bytes back from the end of the decoded ones.
    void restore(std::uint8_t* decodedEnd) const
    {
        for (std::uint8_t* q = decodedEnd; q < m_reached && q < m_stop; ++q)
            *q = m_old[(q - m_out) & (2 * Chunk - 1)];
    }

private:
    std::uint8_t* const m_out;
    std::uint8_t* const m_stop;
    std::uint8_t* m_reached;
    std::uint8_t m_old[2 * Chunk];
};

// Decodes tokens from [p, end) into `out` until `size` bytes are filled or the data end; the
// last run is cut at `size`. Only the decoded bytes of the span change: the caller may keep
// what lies past them. While 72 bytes of room remain, a run is written as one fixed-size
// store whatever its length, and the pixel bytes up to the next packet (at most 8) as one
// 8-byte copy: a memset or memcpy call per token would cost more than the pixels (exact
// stores cost 1.7 to 3 times as much); what they reach past the decoded bytes is put back.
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
    SpanOverreach<Store> overreach(out, stop);
    // The packet's value byte may be the ninth byte read.
    while (stop - o >= std::ptrdiff_t(Literals + Store) && end - p > std::ptrdiff_t(Literals)) {
        const std::uint64_t marks = packetMarks<mark>(loadLittleEndian64(p));
        if (!stretchThenRun && (marks & 0x80)) {
            overreach.reach(o, Store);
            takeRun(o, p, Store);
            continue;
        }
        const unsigned literal = marks ? lowestSetByte(marks) : Literals;
        overreach.reach(o, Literals);
        std::memcpy(o, p, Literals);
        o += literal;
        p += literal;
        if (stretchThenRun && literal < Literals) {
            overreach.reach(o, Store);
            takeRun(o, p, Store);
        }
    }
    RunDecoding decoded{p, 0, false};
    while (o < stop && decoded.next < end) {
        const std::uint8_t b = *decoded.next++;
        const bool run = mark == RunMark::BothTopBits ? b >= 0xC0 : (b & 0xC0) == 0x40;
        if (!run) {
            *o++ = b;
            continue;
        }
        if (decoded.next == end) {
            decoded.pastEnd = true;
            break;
        }
        const std::size_t count = std::min<std::size_t>(b & 0x3F, std::size_t(stop - o));
        std::memset(o, *decoded.next++, count);
        o += count;
    }
    overreach.restore(o);
    decoded.written = std::size_t(o - out);
    return decoded;
}

} // namespace KV
