#pragma once

#include "kv/cache/packedcache.h"

namespace KV {

class DiskCache;

// An item of a disk cache: a slice of the cache's temporary file.
class KV_EXPORT DiskItem : public PackedCache::Item
{
public:
    explicit DiskItem(DiskCache* cache);
    ~DiskItem() override;

    // Start of the slice, -1 when the item has none.
    qint64 offset() const { return m_offset; }

protected:
    QByteArray load() const override;
    bool store(const QByteArray& bytes) override;

private:
    friend class DiskCache;
    DiskCache* diskCache() const;

    qint64 m_offset = -1;
    int m_length = 0;
};

} // namespace KV
