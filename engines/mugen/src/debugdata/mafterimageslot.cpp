/*
 * Reports the swap of one held pointer as list changes: the old entry goes before the new one
 * comes.
 */
#include "mafterimageslot.h"

namespace Engine {

MAfterImageSlot& MAfterImageSlot::operator=(MAfterImage* image)
{
    if (image == m_image)
        return *this;
    // Must run while m_image is still the old pointer, since removeAll() tests it.
    removeAll();
    m_image = image;
    addAll();
    return *this;
}

void MAfterImageSlot::removeAll()
{
    if (m_image)
        itemRemoved(0, 1);
}

void MAfterImageSlot::addAll()
{
    if (m_image)
        itemAdded(0, 0, 1);
}

} // namespace Engine
