/*
 * Connects a list with its observer through a pointer on each side and forwards row changes to it.
 */
#include "mdebuglist.h"

#include "debugdata/mdebuglistobserver.h"

MDebugList::~MDebugList()
{
    if (m_observer)
        m_observer->m_list = nullptr;
}

void MDebugList::setObserver(MDebugListObserver* observer)
{
    if (m_observer) {
        m_observer->m_list = nullptr;
        // m_observer still names the old observer here, so the removals reach it and not the new
        // one.
        removeAll();
    }
    m_observer = observer;
    if (observer) {
        observer->m_list = this;
        addAll();
    }
}

void MDebugList::itemRemoved(int position, int count)
{
    if (m_observer)
        m_observer->itemRemoved(position, count);
}

void MDebugList::itemAdded(int position, int first, int count)
{
    if (m_observer)
        m_observer->itemAdded(position, first, count);
}
