/*
 * Holds each item's stored bytes in a QByteArray.
 */
#include "memorycache.h"

namespace KV {

MemoryCache::Item::~Item()
{
    // A background packing ends in this class's store(), so it must be over before m_bytes is
    // destroyed; the base destructor runs too late.
    cancelPacking();
}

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
    : PackedCache(codec, PackInBackground)
{
}

MemoryCache::~MemoryCache()
{
    stopPacking();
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
