#pragma once

#include "kv/cache/packedcache.h"

#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#include <memory>
#include <vector>

namespace KV {

// Compresses the raw content of a packed cache's items on the global thread pool, several
// items at a time, so that storing content never waits for its compression and an archive's
// worth of it packs on every core but one.
class CachePacker
{
public:
    CachePacker();
    ~CachePacker();

    void schedule(PackedCache::Item* item);
    // Between a hold and its release, scheduled items are only queued.
    void hold();
    void release();
    // Forgets item; when it is being packed right now, waits until that is done.
    void cancel(PackedCache::Item* item);
    // Packs nothing more; waits for the items being packed.
    void stop();

private:
    class Worker;

    void startWorkers();
    void work(Worker* worker);
    PackedCache::Item* next(Worker* worker, PackedCache::Item* packed);
    bool anyRunning() const;

    QMutex m_lock;
    QWaitCondition m_changed;
    QSet<PackedCache::Item*> m_queue;
    QSet<PackedCache::Item*> m_packing;
    std::vector<std::unique_ptr<Worker>> m_workers;
    int m_holds = 0;
    bool m_stopped = false;
};

} // namespace KV
