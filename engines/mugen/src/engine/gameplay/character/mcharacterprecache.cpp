#include "engine/gameplay/character/mcharacterprecache.h"

#include "engine/support/threading.h"

#include <QMutexLocker>

namespace Engine {

MCharacterPreCache::~MCharacterPreCache()
{
    finalize();
}

bool MCharacterPreCache::initialize(bool enabled)
{
    m_enabled = enabled;
    m_running = false;
    m_cancelled = false;
    for (std::int32_t& slot : m_queue)
        slot = -1;
    releaseMutex(m_mutex);
    m_mutex = createMutex();
    return m_mutex != nullptr;
}

void MCharacterPreCache::finalize()
{
    releaseMutex(m_mutex);
    m_mutex = nullptr;
}

// The loader thread is not built: nothing ever runs, so there is nothing to stop or wait for.
void MCharacterPreCache::abort() {}

void MCharacterPreCache::wait() {}

bool MCharacterPreCache::isCancelled() const
{
    if (!m_enabled || !m_mutex)
        return false;
    QMutexLocker lock(m_mutex);
    return m_cancelled;
}

// Characters load on demand; an enabled pre-cache would need the loader thread.
bool MCharacterPreCache::enqueueChar(int)
{
    return false;
}

} // namespace Engine
