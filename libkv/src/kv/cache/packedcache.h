#pragma once

#include "kv/cache/streamcache.h"

namespace KV {

// The caches that keep raw content zlib-compressed (memory and disk).
class KV_EXPORT PackedCache : public StreamCache
{
public:
    // Raw content (format 0) is kept compressed; encoded forms are kept as they are.
    class KV_EXPORT Item : public StreamCache::Item
    {
    public:
        using StreamCache::Item::Item;

        QByteArray rawData() const override;
        bool setRawData(const QByteArray& data, unsigned format, void* codecData,
                        unsigned crc) override;

    protected:
        // The kept bytes.
        virtual QByteArray load() const = 0;
        virtual bool store(const QByteArray& bytes) = 0;
    };

protected:
    using StreamCache::StreamCache;
};

} // namespace KV
