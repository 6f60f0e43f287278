#include "cachepacker.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>

namespace KV {

// One task on the pool, packing queued items until none is left.
class CachePacker::Worker : public QRunnable
{
public:
    explicit Worker(CachePacker* packer) : m_packer(packer) { setAutoDelete(false); }
    void run() override { m_packer->work(this); }

    bool running = false;

private:
    CachePacker* m_packer;
};

CachePacker::CachePacker() = default;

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
    if (m_holds == 0)
        startWorkers();
}

void CachePacker::hold()
{
    QMutexLocker lock(&m_lock);
    ++m_holds;
}

void CachePacker::release()
{
    QMutexLocker lock(&m_lock);
    if (--m_holds == 0 && !m_stopped)
        startWorkers();
}

// Workers are started while queued items outnumber the running ones, up to one less than
// the pool's size: the thread that stores the content (the GUI thread opening an archive)
// keeps a core of its own.
// Without a pool (the application is going) content simply stays unpacked.
void CachePacker::startWorkers()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return;
    auto running = std::count_if(m_workers.begin(), m_workers.end(),
                                 [](const std::unique_ptr<Worker>& w) { return w->running; });
    const std::size_t most = std::size_t(std::max(1, pool->maxThreadCount() - 1));
    for (; running < m_queue.size(); ++running) {
        auto idle = std::find_if(m_workers.begin(), m_workers.end(),
                                 [](const std::unique_ptr<Worker>& w) { return !w->running; });
        if (idle == m_workers.end()) {
            if (m_workers.size() >= most)
                return;
            m_workers.push_back(std::make_unique<Worker>(this));
            idle = m_workers.end() - 1;
        }
        (*idle)->running = true;
        pool->start(idle->get());
    }
}

void CachePacker::cancel(PackedCache::Item* item)
{
    QMutexLocker lock(&m_lock);
    m_queue.remove(item);
    while (m_packing.contains(item))
        m_changed.wait(&m_lock);
}

void CachePacker::stop()
{
    QMutexLocker lock(&m_lock);
    m_stopped = true;
    m_queue.clear();
    // Workers still waiting for a thread are taken back, so stopping never waits on a busy pool.
    if (QThreadPool* pool = QThreadPool::globalInstance())
        for (const std::unique_ptr<Worker>& worker : m_workers)
            if (worker->running && pool->tryTake(worker.get()))
                worker->running = false;
    while (anyRunning())
        m_changed.wait(&m_lock);
}

bool CachePacker::anyRunning() const
{
    return std::any_of(m_workers.begin(), m_workers.end(),
                       [](const std::unique_ptr<Worker>& w) { return w->running; });
}

void CachePacker::work(Worker* worker)
{
    PackedCache::Item* item = nullptr;
    while ((item = next(worker, item)))
        item->pack();
}

PackedCache::Item* CachePacker::next(Worker* worker, PackedCache::Item* packed)
{
    QMutexLocker lock(&m_lock);
    if (packed)
        m_packing.remove(packed);
    m_changed.wakeAll();
    // An item stored again while another worker packs it waits for that worker, which comes
    // back for it: two packings of one item would race.
    auto free = m_queue.begin();
    while (free != m_queue.end() && m_packing.contains(*free))
        ++free;
    if (free == m_queue.end() || m_stopped) {
        worker->running = false;
        return nullptr;
    }
    PackedCache::Item* item = *free;
    m_queue.erase(free);
    m_packing.insert(item);
    return item;
}

} // namespace KV
