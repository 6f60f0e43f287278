#include "packedcache.h"

namespace KV {

QByteArray PackedCache::Item::rawData() const
{
    const QByteArray kept = load();
    if (format() != 0 || kept.isEmpty())
        return kept;
    return qUncompress(kept);
}

bool PackedCache::Item::setRawData(const QByteArray& data, unsigned format, void* codecData,
                                   unsigned crc)
{
    // Empty content keeps nothing, so a disk item gives up its slice.
    const QByteArray kept = (format != 0 || data.isEmpty()) ? data : qCompress(data);
    StreamCache::Item::setRawData(data, format, codecData, crc);
    return store(kept);
}

} // namespace KV
