/*
 * Packs the list's key and keeps the link to the list from dangling.
 */
#include "mdebuglistobserver.h"

#include "debugdata/mdebugdatamodel.h"
#include "debugdata/mdebuglist.h"

// Kind 1, first 2 and second 3 give 0x300201.
MDebugListObserver::MDebugListObserver(ListType kind, unsigned first, unsigned second)
    : m_key((unsigned(kind) & 0xFF) | ((first << 8) & 0xFFF00) | (second << 20))
{
}

MDebugListObserver::~MDebugListObserver()
{
    if (m_list)
        m_list->m_observer = nullptr;
}

void MDebugListObserver::registerThis()
{
    MDebugDataModel::registerListObserver(this);
}
