/*
 * Supplies the defaults for nodes without a child list, and the shared steps for moving nodes and
 * adding lines. Moving a node goes through the old parent's virtual removeChild() before the new
 * link is set, so a parent with a list can drop its entry first. Notifications recurse through
 * parent() and stop at a node without one.
 */
#include "parentcode.h"

#include "kv/code/codedocument.h"

namespace KV {

unsigned ParentCode::childCount() const
{
    return 0;
}

int ParentCode::childIndex(CodeNode*) const
{
    return -1;
}

CodeNode* ParentCode::childAt(unsigned int) const
{
    return nullptr;
}

void ParentCode::detach(CodeNode* node)
{
    if (node->parent())
        node->parent()->removeChild(node);
}

void ParentCode::insertChild(CodeNode* node, unsigned int)
{
    detach(node);
    setParentOf(node, this);
}

void ParentCode::removeChild(CodeNode* node)
{
    setParentOf(node, nullptr);
}

void ParentCode::childChanged(CodeNode*) {}

void ParentCode::beginInsert(const ParentCode* parent, int row)
{
    // The originating parent and row are passed on unchanged, so the receiver at the top knows
    // which list is changing.
    if (this->parent())
        this->parent()->beginInsert(parent, row);
}

void ParentCode::endInsert()
{
    if (parent())
        parent()->endInsert();
}

void ParentCode::beginRemove(const ParentCode* parent, int row)
{
    if (this->parent())
        this->parent()->beginRemove(parent, row);
}

void ParentCode::endRemove()
{
    if (parent())
        parent()->endRemove();
}

void ParentCode::appendValue(const QString& text)
{
    CodeDocument* doc = document();
    if (!doc)
        return;
    const unsigned count = childCount();
    doc->insertAfter(count > 0 ? childAt(count - 1) : this, text, true);
}

void ParentCode::insertRootChild(CodeNode* node)
{
    // The nearest earlier node that sits under the root fixes the row; walking back ends at
    // the latest at the chain's head, which is the root itself.
    ParentCode* root = nullptr;
    // Stays 0 when the walk reaches the root without meeting one of its children, which makes the
    // node the first child.
    unsigned row = 0;
    for (CodeNode* n = node->previous(); n; n = n->previous()) {
        if (n->type() == Root) {
            root = static_cast<ParentCode*>(n);
            break;
        }
        if (n->parent() && n->parent()->type() == Root) {
            root = n->parent();
            const int index = root->childIndex(n);
            // A neighbour at row 2 gives row 3; one the root does not list gives 0.
            row = index < 0 ? 0 : unsigned(index) + 1;
            break;
        }
    }
    if (root)
        root->insertChild(node, row);
}

} // namespace KV
