/*
 * Each key has a cursor, a row with the matches before it, which countBefore walks to the asked
 * row; list changes must be reported before the next call, or it resumes from a stale count.
 */
#include "rootchildcounts.h"

#include "kv/code/groupcode.h"

#include <QtGlobal>

namespace KV {

uint RootChildCounts::key(CodeNode::Type type, uint index)
{
    // The type must stay below 4096 to keep clear of the index: type 3, index 2 gives 8195.
    return uint(type) | index << 12;
}

uint RootChildCounts::keyOf(const CodeNode* node)
{
    const uint index = node->type() == CodeNode::Group ? static_cast<const GroupCode*>(node)->subType() : 0;
    return key(node->type(), index);
}

RootChildCounts::Count& RootChildCounts::countOf(uint key)
{
    // A document registers a node file or two.
    for (Count& count : m_counts) {
        if (count.key == key)
            return count;
    }
    m_counts.append({key, 0, 0});
    return m_counts.last();
}

int RootChildCounts::countBefore(const QList<CodeNode*>& children, int row, uint key)
{
    Count& c = countOf(key);
    // Restarts when row 0 is nearer: from 100 to 10, ten steps instead of ninety.
    if (row < qAbs(row - c.row))
        c = {key, 0, 0};
    for (; c.row < row; ++c.row) {
        if (keyOf(children.at(c.row)) == key)
            ++c.count;
    }
    while (c.row > row) {
        --c.row;
        if (keyOf(children.at(c.row)) == key)
            --c.count;
    }
    return c.count;
}

void RootChildCounts::inserted(int row, uint key)
{
    for (Count& c : m_counts) {
        // A child entering exactly at the cursor's row lies outside the counted ones.
        if (row < c.row) {
            ++c.row;
            if (c.key == key)
                ++c.count;
        }
    }
}

void RootChildCounts::removed(int row, uint key)
{
    for (Count& c : m_counts) {
        if (row < c.row) {
            --c.row;
            if (c.key == key)
                --c.count;
        }
    }
}

void RootChildCounts::keyChanged()
{
    // Without the old key no count can be corrected.
    m_counts.clear();
}

} // namespace KV
