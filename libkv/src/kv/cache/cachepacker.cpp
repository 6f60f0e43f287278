#include "cachepacker.h"

#include <QThreadPool>

namespace KV {

CachePacker::CachePacker()
{
    setAutoDelete(false);
}

CachePacker::~CachePacker()
{
    stop();
}

void CachePacker::schedule(PackedCache::Item* item)
{
    QMutexLocker lock(&m_lock);
    if (m_stopped)
        return;
    m_queue.insert(item);
    // Without a pool (the application is going) content simply stays unpacked.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (m_running || !pool)
        return;
    m_running = true;
    pool->start(this);
}

void CachePacker::cancel(PackedCache::Item* item)
{
    QMutexLocker lock(&m_lock);
    m_queue.remove(item);
    while (m_current == item)
        m_changed.wait(&m_lock);
}

void CachePacker::stop()
{
    QMutexLocker lock(&m_lock);
    m_stopped = true;
    m_queue.clear();
    // A run still waiting for a thread is taken back, so stopping never waits on a busy pool.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (m_running && pool && pool->tryTake(this))
        m_running = false;
    while (m_running)
        m_changed.wait(&m_lock);
}

void CachePacker::run()
{
    while (PackedCache::Item* item = next())
        item->pack();
}

PackedCache::Item* CachePacker::next()
{
    QMutexLocker lock(&m_lock);
    m_current = nullptr;
    if (m_queue.isEmpty() || m_stopped) {
        m_running = false;
        m_changed.wakeAll();
        return nullptr;
    }
    const auto first = m_queue.begin();
    m_current = *first;
    m_queue.erase(first);
    m_changed.wakeAll();
    return m_current;
}

} // namespace KV
