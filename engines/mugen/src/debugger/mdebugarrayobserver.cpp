/*
 * Keeps the rows of a debug list in step with an engine list. Populating without data registers
 * the node with the current model; later insertions and removals change the children between begin
 * and end calls, so both sides of a change are announced.
 */
#include "mdebugarrayobserver.h"

#include "debugdata/mdebugdatamodel.h"

MDebugArrayObserver::MDebugArrayObserver(Type type, MDebugParent* parent, ListType kind, unsigned first,
                                         unsigned second)
    : MDebugArray(type, parent)
    , MDebugListObserver(kind, first, second)
{
}

void MDebugArrayObserver::populate(const PopulateData* data, int first, int count)
{
    if (data)
        MDebugArray::populate(data, first, count);
    else if (MDebugDataModel::m_currModel)
        MDebugDataModel::m_currModel->doRegisterListObserver(this);
}

void MDebugArrayObserver::itemRemoved(int position, int count)
{
    const int rows = items().size();
    if (count <= 0 || position < 0 || position >= rows)
        return;
    // With 5 rows, position 3 and count 4, count becomes 2 and rows 3 to 4 go.
    count = qMin(count, rows - position);
    beginRemove(this, position, position + count - 1);
    // Taking a child closes the gap, so the next one is again at position.
    for (int i = 0; i < count; ++i)
        deleteChild(takeChild(position));
    endRemove();
}

void MDebugArrayObserver::insertChild(int row, MDebugChild* child)
{
    row = qBound(0, row, items().size());
    beginInsert(this, row, row);
    insertItem(row, child);
    endInsert();
    // Populated after endInsert, so the child's own rows are not announced inside this bracket.
    if (MDebugParent* node = child->asParent())
        node->populate(node->popData(), 0, -1);
}
