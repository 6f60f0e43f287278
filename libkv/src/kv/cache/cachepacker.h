#pragma once

#include "kv/cache/packedcache.h"

#include <QMutex>
#include <QRunnable>
#include <QSet>
#include <QWaitCondition>

namespace KV {

// Compresses the raw content of a packed cache's items on the global thread pool, one item
// at a time, so that storing content never waits for its compression.
class CachePacker : private QRunnable
{
public:
    CachePacker();
    ~CachePacker() override;

    void schedule(PackedCache::Item* item);
    // Forgets item; when it is being packed right now, waits until that is done.
    void cancel(PackedCache::Item* item);
    // Packs nothing more; waits for the item being packed.
    void stop();

private:
    void run() override;
    PackedCache::Item* next();

    QMutex m_lock;
    QWaitCondition m_changed;
    QSet<PackedCache::Item*> m_queue;
    PackedCache::Item* m_current = nullptr;
    bool m_running = false;
    bool m_stopped = false;
};

} // namespace KV
