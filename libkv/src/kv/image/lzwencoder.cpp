#include "lzwencoder.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace KV {

namespace {

constexpr int MaxCode = 4095;
constexpr int TableBits = 13; // twice the codes a table holds
constexpr quint32 Mask = (1u << TableBits) - 1;
constexpr quint32 Empty = 0xFFFFFFFFu;
constexpr int BlockSize = 255;

quint32 slotOf(quint32 key)
{
    return (key * 0x9E3779B1u) >> (32 - TableBits);
}

// The code of the string `key` (a code and the pixel after it), -1 when it has none.
int find(const std::vector<quint32>& table, quint32 key)
{
    for (quint32 slot = slotOf(key);; slot = (slot + 1) & Mask) {
        const quint32 entry = table[slot];
        if (entry == Empty)
            return -1;
        if (entry >> 12 == key)
            return int(entry & 0xFFF);
    }
}

void insert(std::vector<quint32>& table, quint32 key, int code)
{
    quint32 slot = slotOf(key);
    while (table[slot] != Empty)
        slot = (slot + 1) & Mask;
    table[slot] = key << 12 | quint32(code);
}

} // namespace

LZWEncoder::LZWEncoder(int codeSize)
    : m_codeSize(std::clamp(codeSize, 2, 8)), m_clear(1 << m_codeSize), m_end(m_clear + 1),
      m_table(size_t(1) << TableBits, Empty), m_repeat(MaxCode + 1, 0), m_last(MaxCode + 1, 0)
{
    for (int pixel = 0; pixel < m_clear; ++pixel)
        m_last[size_t(pixel)] = quint8(pixel);
}

QByteArray LZWEncoder::encode(const QImage& image)
{
    m_codes.clear();
    m_codes.reserve(size_t(image.width()) * size_t(image.height()) / 2 + 16);
    m_bits = 0;
    m_bitCount = 0;
    reset();
    output(m_clear);
    const bool mono = image.depth() == 1;
    const int width = image.width();
    const int height = image.height();
    // Neither table changes its size while the pixels are read.
    quint16* const repeatOf = m_repeat.data();
    quint8* const lastOf = m_last.data();
    int current = -1;
    for (int y = 0; y < height; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int pixel = (mono ? (line[x >> 3] >> (7 - (x & 7))) & 1 : line[x]) & (m_clear - 1);
            if (current < 0) {
                current = pixel;
                continue;
            }
            const bool repeat = pixel == lastOf[current];
            if (repeat && repeatOf[current] != 0) {
                current = repeatOf[current];
                continue;
            }
            const quint32 key = quint32(current) << 8 | quint32(pixel);
            const int code = repeat ? -1 : find(m_table, key);
            if (code >= 0) {
                current = code;
                continue;
            }
            output(current);
            const int prefix = current;
            current = pixel;
            if (m_nextCode >= MaxCode) {
                output(m_clear);
                reset();
                continue;
            }
            lastOf[m_nextCode] = quint8(pixel);
            repeatOf[m_nextCode] = 0;
            if (repeat)
                repeatOf[prefix] = quint16(m_nextCode);
            else
                insert(m_table, key, m_nextCode);
            ++m_nextCode;
        }
    }
    if (current >= 0)
        output(current);
    output(m_end);
    flush();
    return subBlocks();
}

void LZWEncoder::reset()
{
    m_nextCode = m_end + 1;
    m_width = m_codeSize + 1;
    m_widthLimit = 1 << m_width;
    std::fill(m_table.begin(), m_table.end(), Empty);
    std::fill(m_repeat.begin(), m_repeat.begin() + m_clear, quint16(0));
}

void LZWEncoder::output(int code)
{
    m_bits |= quint64(code) << m_bitCount;
    m_bitCount += m_width;
    while (m_bitCount >= 8) {
        putByte(quint8(m_bits));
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
        putByte(quint8(m_bits));
        m_bits >>= 8;
        m_bitCount = std::max(0, m_bitCount - 8);
    }
}

void LZWEncoder::putByte(quint8 byte)
{
    m_codes.push_back(byte);
}

QByteArray LZWEncoder::subBlocks() const
{
    const size_t size = m_codes.size();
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
