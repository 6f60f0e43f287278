/*
 * Owns the controllers and reports them to the list's observers as a single range.
 */
#include "mbgctrllist.h"

#include <new>

namespace Engine {

MBGCtrlList::~MBGCtrlList()
{
    free();
}

bool MBGCtrlList::alloc(unsigned count)
{
    free();
    // free() has already set the count to zero, so a failed allocation leaves a valid empty list.
    m_items.reset(new (std::nothrow) MBGCtrl[count]);
    if (!m_items)
        return false;
    m_count = count;
    return true;
}

void MBGCtrlList::free()
{
    // Must precede the reset, so that the controllers still exist while their removal is reported.
    removeAll();
    m_items.reset();
    m_count = 0;
}

void MBGCtrlList::removeAll()
{
    if (m_count > 0)
        itemRemoved(0, int(m_count));
}

void MBGCtrlList::addAll()
{
    if (m_count > 0)
        itemAdded(0, 0, int(m_count));
}

} // namespace Engine
