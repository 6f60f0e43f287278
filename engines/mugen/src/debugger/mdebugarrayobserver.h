#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebuglistobserver.h"
#include "debugger/mdebugarray.h"

// A list node fed by an engine list; each family inserts the nodes of reported items.
class MDebugArrayObserver : public MDebugArray, public MDebugListObserver
{
public:
    MDebugArrayObserver(Type type, MDebugParent* parent, ListType kind, unsigned first, unsigned second);

    // Without creation data (its first populate): attaches itself to its engine list, which
    // replays the live items through itemAdded.
    void populate(const PopulateData* data, int first, int count) override;
    // Disposes of the rows position to position + count - 1 between one removal bracket.
    void itemRemoved(int position, int count) override;

protected:
    // Inserts child at row (made with this node as parent) and populates it; for itemAdded.
    void insertChild(int row, MDebugChild* child);
};
