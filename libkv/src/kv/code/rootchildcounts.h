#pragma once

#include "kv/code/codenode.h"

#include <QList>
#include <QVector>

namespace KV {

// How many of a document root's children of one node-file key come before a row. A count
// resumes from the last one taken for its key, moved along as children come and go, so
// that children arriving in line order cost a step each instead of a walk over every
// earlier one. A child whose key changes in place drops every count.
class RootChildCounts
{
public:
    // The key node files are registered under: the type with, for a block, its sub-type.
    static uint key(CodeNode::Type type, uint index);
    static uint keyOf(const CodeNode* node);

    // Children of `key` among children[0, row); `row` is at most the child count.
    int countBefore(const QList<CodeNode*>& children, int row, uint key);
    // A child of `key` entered the list at `row`, or left it from there.
    void inserted(int row, uint key);
    void removed(int row, uint key);
    void keyChanged();

private:
    struct Count
    {
        uint key;
        // Children of the key among the first `row` ones.
        int row;
        int count;
    };
    Count& countOf(uint key);

    QVector<Count> m_counts;
};

} // namespace KV
