/*
 * Compresses an image's indexed pixels into GIF's LZW code stream. encode walks the rows and grows
 * a current string across row ends, by hash lookup for mixed strings and through extendRun for
 * repeats of one pixel. When the string can grow no further, output packs its code into m_codes
 * and the longer string is learned. The hash table, the run lists and the code width describe one
 * dictionary, so reset renews them together. flush and subBlocks must come after the end code.
 */
#include "lzwencoder.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace KV {

namespace {

constexpr int MaxCode = 4095;
constexpr int TableBits = 13; // twice the codes a table holds
constexpr quint32 Mask = (1u << TableBits) - 1;
// No stored entry can equal this: its low 12 bits would be code 4095, and clearWhenFull stops the
// numbering at 4094.
constexpr quint32 Empty = 0xFFFFFFFFu;
constexpr int BlockSize = 255;

quint32 slotOf(quint32 key)
{
    return (key * 0x9E3779B1u) >> (32 - TableBits);
}

// The code of the string `key` (a code and the pixel after it), 0 when it has none.
int find(const std::vector<quint32>& table, quint32 key)
{
    // Linear probing ends at a free slot, which fewer than 4096 entries in 8192 slots guarantee. 0
    // can mean absent because learned codes start above the end code.
    for (quint32 slot = slotOf(key);; slot = (slot + 1) & Mask) {
        const quint32 entry = table[slot];
        if (entry == Empty)
            return 0;
        if (entry >> 12 == key)
            return int(entry & 0xFFF);
    }
}

// How many pixels from `at` on, before `end`, equal `pixel`; eight at a time.
int runLength(const uchar* at, const uchar* end, uchar pixel)
{
    const uchar* const from = at;
    // Equal bytes become zero in the xor, so on a little-endian machine the lowest set bit lies in
    // the first differing pixel: bit 19 gives 19 / 8 = 2 matching pixels.
    const quint64 pattern = 0x0101010101010101ull * pixel;
    for (; end - at >= 8; at += 8) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        if (const quint64 differ = word ^ pattern)
            return int(at - from) + __builtin_ctzll(differ) / 8;
    }
    while (at < end && *at == pixel)
        ++at;
    return int(at - from);
}

} // namespace

LZWEncoder::LZWEncoder(int codeSize)
    : m_codeSize(std::clamp(codeSize, 2, 8)), m_clear(1 << m_codeSize), m_end(m_clear + 1),
      m_table(size_t(1) << TableBits, Empty), m_runs(size_t(m_clear))
{
    for (int pixel = 0; pixel < m_clear; ++pixel)
        m_runs[size_t(pixel)].assign(1, quint16(pixel));
}

QByteArray LZWEncoder::encode(const QImage& image)
{
    m_codes.clear();
    m_codes.reserve(size_t(image.width()) * size_t(image.height()) / 2 + 16);
    m_bits = 0;
    m_bitCount = 0;
    reset();
    output(m_clear);
    const int width = image.width();
    const int height = image.height();
    const quint32 mask = quint32(m_clear - 1);
    // 1-bit rows, and pixels that need their bits above the table masked off, are read
    // through a row of their own.
    const bool mono = image.depth() == 1;
    std::vector<uchar> row(mono || mask != 0xFF ? size_t(width) : 0);
    bool first = true;
    for (int y = 0; y < height; ++y) {
        const uchar* line = image.constScanLine(y);
        if (!row.empty()) {
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = uchar((mono ? (line[x >> 3] >> (7 - (x & 7))) & 1 : line[x]) & mask);
            line = row.data();
        }
        int x = 0;
        if (first && width > 0) {
            m_current = int(m_runPixel = line[x++]);
            m_run = 1;
            first = false;
        }
        while (x < width) {
            const quint32 pixel = line[x];
            if (m_run > 0 && pixel == m_runPixel) {
                extendRun(line, width, x);
                continue;
            }
            ++x;
            if (const int code = find(m_table, quint32(m_current) << 8 | pixel)) {
                m_current = code;
                m_run = 0;
                continue;
            }
            // The code goes out before the longer string is learned, because output judges the
            // width by m_nextCode as it stands. After a clear the string is not learned at all.
            output(m_current);
            if (!clearWhenFull())
                addCode(m_current, pixel);
            m_current = int(m_runPixel = pixel);
            m_run = 1;
        }
    }
    if (!first)
        output(m_current);
    output(m_end);
    flush();
    return subBlocks();
}

void LZWEncoder::extendRun(const uchar* line, int width, int& x)
{
    int left = runLength(line + x, line + width, uchar(m_runPixel));
    x += left;
    std::vector<quint16>& runs = m_runs[m_runPixel];
    // Each pass codes the longest run the table knows and learns the one a pixel longer.
    while (m_run + left > int(runs.size())) {
        // The longest known run takes size - m_run of the remaining pixels, and one more starts
        // the next string. Six equal pixels, with only the single one known, go out as runs of 1
        // and 2 while a run of 3 stays current.
        left -= int(runs.size()) - m_run + 1;
        const int longest = runs.back();
        output(longest);
        if (!clearWhenFull()) {
            runs.push_back(quint16(m_nextCode));
            addCode(longest, m_runPixel);
        }
        m_run = 1;
    }
    m_run += left;
    m_current = runs[size_t(m_run - 1)];
}

void LZWEncoder::addCode(int prefix, quint32 pixel)
{
    const quint32 key = quint32(prefix) << 8 | pixel;
    quint32 slot = slotOf(key);
    while (m_table[slot] != Empty)
        slot = (slot + 1) & Mask;
    m_table[slot] = key << 12 | quint32(m_nextCode++);
}

bool LZWEncoder::clearWhenFull()
{
    if (m_nextCode < MaxCode)
        return false;
    // The clear code still has the old width, so it must precede reset.
    output(m_clear);
    reset();
    return true;
}

void LZWEncoder::reset()
{
    std::fill(m_table.begin(), m_table.end(), Empty);
    for (std::vector<quint16>& runs : m_runs)
        runs.resize(1);
    m_nextCode = m_end + 1;
    m_width = m_codeSize + 1;
    m_widthLimit = 1 << m_width;
}

void LZWEncoder::output(int code)
{
    // At most 7 bits wait here between calls. With code size 8 the clear code 256 takes 9 bits: a
    // zero byte goes out and a single 1 bit stays.
    m_bits |= quint64(code) << m_bitCount;
    m_bitCount += m_width;
    while (m_bitCount >= 8) {
        m_codes.push_back(quint8(m_bits));
        m_bits >>= 8;
        m_bitCount -= 8;
    }
    // The decoder widens its codes once the table reaches the limit.
    if (m_nextCode >= m_widthLimit && m_width < 12)
        m_widthLimit = 1 << ++m_width;
}

void LZWEncoder::flush()
{
    while (m_bitCount > 0) {
        m_codes.push_back(quint8(m_bits));
        m_bits >>= 8;
        m_bitCount = std::max(0, m_bitCount - 8);
    }
}

QByteArray LZWEncoder::subBlocks() const
{
    const size_t size = m_codes.size();
    // One length byte for each started block: 600 bytes need 603, in blocks of 255, 255 and 90.
    QByteArray out(int(size + (size + BlockSize - 1) / BlockSize), Qt::Uninitialized);
    char* at = out.data();
    for (size_t start = 0; start < size; start += BlockSize) {
        const size_t length = std::min(size - start, size_t(BlockSize));
        *at++ = char(length);
        std::memcpy(at, m_codes.data() + start, length);
        at += length;
    }
    return out;
}

} // namespace KV
