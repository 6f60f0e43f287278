#pragma once

#include "mugenglobal.h"

class MDebugListObserver;

// An engine collection the debugger shows: it reports insertions and removals to at most
// one observer, removals before the removed items' watched fields go.
class MDebugList
{
public:
    MDebugList() = default;
    // Leaves its observer without a list.
    virtual ~MDebugList();
    MDebugList(const MDebugList&) = delete;
    MDebugList& operator=(const MDebugList&) = delete;

    // Reports every live item as removed, or as added.
    virtual void removeAll() = 0;
    virtual void addAll() = 0;

    // The old observer removes its rows; the new one (may be null) gets every live item.
    void setObserver(MDebugListObserver* observer);
    void itemRemoved(int position, int count);
    void itemAdded(int position, int first, int count);

    MDebugListObserver* m_observer = nullptr;
};
