#include "crc.h"

#include <array>

namespace {

// Eight tables for CRC-32 so that eight bytes are folded per step (slicing by 8); the
// first one is the classic byte table.
struct Crc32Tables {
    std::array<std::array<quint32, 256>, 8> t;

    Crc32Tables()
    {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0u);
            t[0][i] = c;
        }
        for (int k = 1; k < 8; ++k) {
            for (int i = 0; i < 256; ++i)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        }
    }
};

struct Crc64Table {
    std::array<quint64, 256> t;

    Crc64Table()
    {
        for (quint64 i = 0; i < 256; ++i) {
            quint64 c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ ((c & 1) ? 0x95AC9329AC4BC9B5ull : 0ull);
            t[i] = c;
        }
    }
};

} // namespace

quint32 CRC32(const void* data, qint32 length)
{
    static const Crc32Tables tables;
    const auto& t = tables.t;
    const auto* p = static_cast<const uchar*>(data);
    quint32 crc = 0xFFFFFFFFu;
    qint32 left = length;
    for (; left >= 8; left -= 8, p += 8) {
        const quint32 lo = crc ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16
                                  | quint32(p[3]) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24]
            ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; left > 0; --left, ++p)
        crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
    return crc;
}

quint64 CRC64(const void* data, qint32 length)
{
    static const Crc64Table table;
    const auto* p = static_cast<const uchar*>(data);
    quint64 crc = ~0ull;
    for (qint32 i = 0; i < length; ++i)
        crc = (crc >> 8) ^ table.t[(crc ^ p[i]) & 0xFF];
    return crc;
}
