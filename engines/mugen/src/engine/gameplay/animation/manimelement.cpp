/*
 * Gives up an element's two shared box sets, leaving null pointers so that a second call does
 * nothing.
 */
#include "manimelement.h"

#include "engine/gameplay/animation/mclsns.h"

namespace Engine {

void MAnimElement::destroy()
{
    if (clsn1)
        clsn1->release();
    if (clsn2)
        clsn2->release();
    clsn1 = nullptr;
    clsn2 = nullptr;
}

} // namespace Engine
