/*
 * Holds the trigger line results shown as debugger rows. The array size and the shown row count
 * are separate: resize() changes the first, update() the second.
 */
#include "mdebugstatemachine.h"

#include <new>

namespace Engine {

MDebugStateMachine::~MDebugStateMachine()
{
    detachAll();
}

void MDebugStateMachine::detachAll()
{
    for (int i = 0; i < m_size; ++i) {
        m_entries[i].result.head().detachDebugData();
        m_entries[i].key.head().detachDebugData();
    }
}

void MDebugStateMachine::resize(int count)
{
    // Detached first, so that zeroing the entries publishes nothing to the debugger's records.
    detachAll();
    if (count > m_size) {
        m_entries.reset(new (std::nothrow) Entry[std::size_t(count)]);
        // A failed allocation leaves no entries, and entry() then returns null for every slot.
        m_size = m_entries ? count : 0;
        return;
    }
    for (int i = 0; i < m_size; ++i)
        m_entries[i] = Entry{};
}

void MDebugStateMachine::update(int count)
{
    // The removal must report the old row count, before m_count changes.
    if (m_count > 0)
        itemRemoved(0, m_count);
    m_count = count;
    if (count != 0)
        itemAdded(0, 0, count);
}

void MDebugStateMachine::removeAll()
{
    if (m_count > 0)
        itemRemoved(0, m_count);
}

void MDebugStateMachine::addAll()
{
    if (m_count > 0)
        itemAdded(0, 0, m_count);
}

} // namespace Engine
