/*
 * Keeps one reference to a cache item and gives it back whenever the item is replaced or the
 * handle is destroyed.
 */
#include "streamcachedata.h"

namespace KV {

StreamCacheData::StreamCacheData(StreamCache::Item* item)
    : m_item(item)
{
}

StreamCacheData::~StreamCacheData()
{
    if (m_item)
        m_item->release();
}

void StreamCacheData::release()
{
    if (!m_references.deref())
        deleteThis();
}

StreamCache::Item* StreamCacheData::createItem(StreamCache* cache, const QVariant& info)
{
    if (m_item)
        m_item->release();
    m_item = cache->addItem(info);
    return m_item;
}

void StreamCacheData::itemSwap(StreamCache::Item* item)
{
    if (item == m_item)
        return;
    if (m_item && item && m_item->cache() != item->cache())
        return;
    // Releasing before adding works because the same item returned above; otherwise its last
    // reference could go here.
    if (m_item)
        m_item->release();
    m_item = item;
    if (m_item)
        m_item->addRef();
}

} // namespace KV
