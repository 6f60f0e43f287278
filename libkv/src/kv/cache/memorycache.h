#pragma once

#include "kv/cache/packedcache.h"

namespace KV {

// Keeps every item's bytes in memory (raw content compressed in the background).
class KV_EXPORT MemoryCache : public PackedCache
{
public:
    class KV_EXPORT Item : public PackedCache::Item
    {
    public:
        using PackedCache::Item::Item;
        ~Item() override;

    protected:
        QByteArray load() const override;
        bool store(const QByteArray& bytes) override;

    private:
        QByteArray m_bytes;
    };

    explicit MemoryCache(Codec* codec);
    ~MemoryCache() override;

    Type type() const override;
    StreamCache::Item* newItem(const QVariant& info) override;
};

} // namespace KV
