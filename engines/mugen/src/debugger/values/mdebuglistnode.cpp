/*
 * Turns the engine's report of new items into announced rows, one node per item, and populates
 * them after endInsert.
 */
#include "mdebuglistnode.h"

void MDebugListNode::itemAdded(int position, int first, int count)
{
    if (count <= 0)
        return;
    position = qBound(0, position, items().size());
    beginInsert(this, position, position + count - 1);
    for (int i = 0; i < count; ++i)
        insertItem(position + i, makeRow(unsigned(first + i)));
    endInsert();
    MDebugParent::populate(nullptr, position, count);
}
