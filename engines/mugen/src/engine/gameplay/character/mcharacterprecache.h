#pragma once

#include "mugenglobal.h"

#include <cstdint>

class QMutex;

namespace Engine {

// The queue of characters to load ahead of need on a loader thread. The game never enables
// it, so every operation returns at once; characters load on demand instead.
class MCharacterPreCache
{
public:
    static constexpr int QueueSize = 4;

    MCharacterPreCache() = default;
    ~MCharacterPreCache();
    MCharacterPreCache(const MCharacterPreCache&) = delete;
    MCharacterPreCache& operator=(const MCharacterPreCache&) = delete;

    // Whether the mutex was made.
    bool initialize(bool enabled);
    void finalize();
    void abort();
    void wait();
    bool isRunning() const { return m_running; }
    bool isCancelled() const;
    bool enqueueChar(int index);
    bool isEnabled() const { return m_enabled; }

private:
    bool m_enabled = false;
    bool m_running = false;
    bool m_cancelled = false;
    // Waiting indexes, -1 for an empty slot; the slot after the last queued one holds -1.
    std::int32_t m_queue[QueueSize + 1] = {-1, -1, -1, -1, -1};
    QMutex* m_mutex = nullptr;
};

} // namespace Engine
