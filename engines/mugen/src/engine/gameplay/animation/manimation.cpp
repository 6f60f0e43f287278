/*
 * Looks up animation elements by index and frees them, both through one map; a missing map counts
 * as having no elements.
 */
#include "manimation.h"

namespace Engine {

MAnimElement* MAnimation::element(int index) const
{
    if (!elements || index < 0 || index >= elementCount)
        return nullptr;
    const int slot = elements->find(0, index);
    return slot < 0 ? nullptr : elements->itemAt(slot);
}

void MAnimation::destroy()
{
    if (!elements)
        return;
    for (MAnimElement* e = elements->getFirst(); e; e = elements->getNext())
        e->destroy();
    delete elements;
    // Cleared so that a second call does nothing.
    elements = nullptr;
}

} // namespace Engine
