/*
 * Keeps two debugger observers attached to the element and controller lists of whichever
 * definition is linked. Assigning a definition detaches them from the old lists first, and the
 * setters store their observer so that a later assignment can attach it.
 */
#include "mdebugbgdef.h"

#include "debugdata/mdebuglist.h"
#include "debugdata/mdebuglistobserver.h"
#include "engine/gameplay/background/mbgdef.h"

namespace Engine {

namespace {

void detach(MDebugListObserver* observer)
{
    if (observer && observer->m_list)
        observer->m_list->setObserver(nullptr);
}

} // namespace

MDebugBGDef& MDebugBGDef::operator=(MBGDef* definition)
{
    if (definition == def)
        return *this;
    // Detaching goes through the list each observer holds, so the old definition must still exist
    // here.
    detach(bgObserver);
    detach(bgCtrlObserver);
    def = definition;
    if (def) {
        if (bgObserver)
            def->elements->setObserver(bgObserver);
        if (bgCtrlObserver)
            def->controllers.setObserver(bgCtrlObserver);
    }
    return *this;
}

void MDebugBGDef::setBGObserver(MDebugListObserver* observer)
{
    bgObserver = observer;
    if (def)
        def->elements->setObserver(observer);
}

void MDebugBGDef::setBGCtrlObserver(MDebugListObserver* observer)
{
    bgCtrlObserver = observer;
    if (def)
        def->controllers.setObserver(observer);
}

} // namespace Engine
