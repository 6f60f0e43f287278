#pragma once

#include "kv/code/codenode.h"
#include "kv/code/codeparsersyntax.h"
#include "kv/code/parentcode.h"

#include <QVector>

#include <new>
#include <utility>

namespace KV {

class RootCode;

// The engine's parser of one line at a time.
class KV_EXPORT CodeParser
{
public:
    // Returns the node that starts on `block` (null for a line that starts none). `oldNode`
    // is the node the line held, already taken out of the chain; returning it keeps it.
    // New nodes go into the chain after `preceding`. `syntax` is null while highlighting is
    // off; the nodes built must not depend on it.
    virtual CodeNode* parseLine(const QString& text, const QTextBlock& block, CodeNode* oldNode,
                                CodeNode* preceding, RootCode& root, CodeParserSyntax* syntax) = 0;
    virtual ~CodeParser();

    // Nodes whose lines must be read again for what other lines say of them (a header
    // that repeats another); asked at the end of each pass, after its own lines.
    virtual QVector<CodeNode*> outdatedNodes(RootCode& root);

    // A node of class T from the node pool, built in place; its new parent hears of it.
    template <class T, class... Args>
    static T* allocateNode(Args&&... args)
    {
        T* node = new (CodeNode::allocate(sizeof(T))) T(std::forward<Args>(args)...);
        if (node->parent())
            node->parent()->childChanged(node);
        return node;
    }
};

} // namespace KV
