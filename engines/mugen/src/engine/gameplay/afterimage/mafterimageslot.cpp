/*
 * Reports one debugger row when the shown state changes; show() with an unchanged state reports
 * nothing, so it adds no second row.
 */
#include "mafterimageslot.h"

namespace Engine {

void MAfterImageSlot::show(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown)
        itemAdded(0, 0, 1);
    else
        itemRemoved(0, 1);
}

void MAfterImageSlot::removeAll()
{
    if (m_shown)
        itemRemoved(0, 1);
}

void MAfterImageSlot::addAll()
{
    if (m_shown)
        itemAdded(0, 0, 1);
}

} // namespace Engine
