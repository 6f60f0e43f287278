/*
 * Stores the frame's sprite records in a grouped map and keeps their drawing order in a separate
 * array of slot numbers. An insert adds the record first, then shifts only slot numbers to open
 * its place.
 */
#include "mprioritysprites.h"

#include "engine/support/mmemory.h"

#include <cstring>

namespace Engine {

MPrioritySprites* MPrioritySprites::create(unsigned capacity)
{
    auto* list = new (std::nothrow) MPrioritySprites;
    if (!list)
        return nullptr;
    list->m_map.reset(new (std::nothrow) MGroupedMap<MPrioritySprite>(capacity, 0));
    list->m_order = static_cast<std::int32_t*>(MMemory::allocArray(capacity, sizeof(std::int32_t)));
    if (!list->m_map || !list->m_map->isValid() || !list->m_order) {
        list->release();
        return nullptr;
    }
    return list;
}

void MPrioritySprites::release()
{
    delete this;
}

MPrioritySprites::~MPrioritySprites()
{
    MMemory::free(m_order);
}

bool MPrioritySprites::insert(const MPrioritySprite& record)
{
    // Counted before the add, so n covers just the slots already in m_order.
    const int n = int(m_map->count());
    const int slot = m_map->add(record.priority, record.secondary, record);
    if (slot < 0)
        return false;
    int p = 0;
    // Stopping at an equal key puts the new record ahead of it: among secondary keys 1, 3, 3, 5 a
    // new 3 goes to position 1.
    for (; p < n; ++p) {
        const MPrioritySprite* other = m_map->itemAt(m_order[p]);
        if (other->priority > record.priority
            || (other->priority == record.priority && other->secondary >= record.secondary))
            break;
    }
    std::memmove(m_order + p + 1, m_order + p, std::size_t(n - p) * sizeof(std::int32_t));
    m_order[p] = slot;
    return true;
}

} // namespace Engine
