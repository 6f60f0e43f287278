#include "memorycache.h"

namespace KV {

QByteArray MemoryCache::Item::load() const
{
    return m_bytes;
}

bool MemoryCache::Item::store(const QByteArray& bytes)
{
    m_bytes = bytes;
    return true;
}

MemoryCache::MemoryCache(Codec* codec)
    : PackedCache(codec)
{
}

StreamCache::Type MemoryCache::type() const
{
    return Memory;
}

StreamCache::Item* MemoryCache::newItem(const QVariant&)
{
    return new Item(this);
}

} // namespace KV
