#pragma once

#include "kv/code/codenode.h"

class QString;

namespace KV {

// A node that can have children. The base keeps no list; subclasses with child lists
// override the list operations. Insert and remove notifications travel up to the root.
class KV_EXPORT ParentCode : public CodeNode
{
public:
    using CodeNode::CodeNode;

    virtual unsigned childCount() const;
    virtual int childIndex(CodeNode* node) const;
    virtual CodeNode* childAt(unsigned int row) const;
    // Base: detaches `node` from its parent and makes this node its parent.
    virtual void insertChild(CodeNode* node, unsigned int row);
    // Base: clears the node's parent.
    virtual void removeChild(CodeNode* node);
    virtual void childChanged(CodeNode* node);
    virtual void beginInsert(const ParentCode* parent, int row);
    virtual void endInsert();
    virtual void beginRemove(const ParentCode* parent, int row);
    virtual void endRemove();

    // Writes `text` as a new line after the last child's line (after the own line without
    // children).
    void appendValue(const QString& text);
    // Makes `node` a child of the document's root at the row that matches line order.
    void insertRootChild(CodeNode* node);

protected:
    // For child lists: sets the parent link of `node`.
    static void setParentOf(CodeNode* node, ParentCode* parent) { node->m_parent = parent; }
    // Detaches `node` from its current parent, if any.
    static void detach(CodeNode* node);
};

} // namespace KV
