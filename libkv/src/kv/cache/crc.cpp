#include "crc.h"

#include <zlib.h>

#include <array>

namespace {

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
    // zlib's CRC-32 is the same polynomial with a final inversion, which ours leaves out.
    if (length <= 0)
        return 0xFFFFFFFFu;
    return ~quint32(crc32_z(0, static_cast<const Bytef*>(data), z_size_t(length)));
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
