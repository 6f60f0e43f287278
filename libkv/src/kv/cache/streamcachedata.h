#pragma once

#include "kv/core/object.h"
#include "kv/cache/streamcache.h"

#include <QAtomicInt>

class QVariant;

namespace KV {

// The handle an owner keeps for one blob: the current item of a stream cache (one
// reference of it) and a count of its own. At the last release the handle disposes of
// itself through deleteThis().
class KV_EXPORT StreamCacheData : public Object
{
public:
    // Takes over one reference of item (which may be null).
    explicit StreamCacheData(StreamCache::Item* item = nullptr);
    // A copy would release the item twice.
    StreamCacheData(const StreamCacheData&) = delete;
    StreamCacheData& operator=(const StreamCacheData&) = delete;

    void release() override;
    // Releases the current item.
    ~StreamCacheData() override;

    void addRef() { m_references.ref(); }
    int refCount() const { return m_references.loadAcquire(); }
    StreamCache::Item* item() const { return m_item; }

    // Releases the current item and makes a new one of cache (in its list) current.
    StreamCache::Item* createItem(StreamCache* cache, const QVariant& info);
    // Shares item as the current one. Refused when both items exist and belong to
    // different caches.
    void itemSwap(StreamCache::Item* item);

protected:
    virtual void deleteThis() = 0;

private:
    StreamCache::Item* m_item;
    QAtomicInt m_references{1};
};

} // namespace KV
