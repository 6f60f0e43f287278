#include "groupcode.h"

#include "kv/code/codedocument.h"
#include "kv/code/codedocumentroot.h"
#include "kv/code/valuecode.h"

namespace KV {

GroupCode::GroupCode(const QTextBlock& block, CodeNode* preceding, unsigned int subType)
    : ParentCode(Group, block, preceding), m_subType(subType)
{
    // A header typed inside a block takes the entries below it.
    for (CodeNode* n = next(); n && n->type() != Group && n->type() != Animation; n = n->next()) {
        if (n->type() == Value)
            insertChild(n, unsigned(m_values.size()));
        else if (n->type() == Frame && n->parent())
            n->parent()->removeChild(n);
    }
}

GroupCode::~GroupCode()
{
    if (!m_values.isEmpty()) {
        for (CodeNode* n = previous(); n; n = n->previous()) {
            if (n->type() == Group) {
                auto* receiver = static_cast<GroupCode*>(n);
                while (!m_values.isEmpty())
                    receiver->insertChild(m_values.first(), receiver->childCount());
                break;
            }
            if (n->type() == Animation || n->type() == Frame)
                break;
        }
    }
    while (!m_values.isEmpty())
        removeChild(m_values.last());
    // Leave the parent while still a group: node files find it by its sub-type.
    detach(this);
}

void GroupCode::setSubTypeValue(unsigned int subType)
{
    m_subType = subType;
    // The document counts its top-level blocks by sub-type.
    if (parent() && parent()->type() == Root) {
        if (auto* root = dynamic_cast<CodeDocumentRoot*>(parent()))
            root->childKeyChanged();
    }
}

ValueCode* GroupCode::valueAt(unsigned int row) const
{
    return row < valueCount() ? m_values.at(int(row)) : nullptr;
}

ValueCode* GroupCode::valueByName(const QString& name) const
{
    for (ValueCode* v : m_values) {
        if (v->name() == name)
            return v;
    }
    return nullptr;
}

QVariant GroupCode::value(const QString& name) const
{
    const ValueCode* v = valueByName(name);
    return v ? v->value() : QVariant();
}

void GroupCode::removeValue(unsigned int row)
{
    if (ValueCode* v = valueAt(row))
        v->remove(true);
}

int GroupCode::lastLine() const
{
    const CodeDocument* doc = document();
    if (!doc)
        return -1;
    const bool nested = parent() && parent()->type() == Group;
    for (CodeNode* n = next(); n; n = n->next()) {
        if (n->type() == Animation)
            return n->firstLine() - 1;
        if (n->type() == Group) {
            const bool topLevel = !n->parent() || n->parent()->type() != Group;
            if (nested || topLevel)
                return n->firstLine() - 1;
        }
    }
    return doc->lineCount();
}

unsigned GroupCode::childCount() const
{
    return unsigned(m_values.size());
}

int GroupCode::childIndex(CodeNode* node) const
{
    // Compared as nodes: `node` may be a value that is being destroyed. The last row first:
    // a block read, or left, line by line meets its lines at one of the two ends.
    const int last = m_values.size() - 1;
    if (last >= 0 && static_cast<CodeNode*>(m_values.at(last)) == node)
        return last;
    for (int row = 0; row < m_values.size(); ++row) {
        if (static_cast<CodeNode*>(m_values.at(row)) == node)
            return row;
    }
    return -1;
}

CodeNode* GroupCode::childAt(unsigned int row) const
{
    return m_values.isEmpty() ? nullptr : m_values.value(int(row));
}

void GroupCode::insertChild(CodeNode* node, unsigned int row)
{
    if (node->type() != Value)
        return;
    const int at = qMin(int(row), m_values.size());
    beginInsert(this, at);
    detach(node);
    setParentOf(node, this);
    m_values.insert(qMin(at, m_values.size()), static_cast<ValueCode*>(node));
    endInsert();
}

void GroupCode::removeChild(CodeNode* node)
{
    const int row = childIndex(node);
    if (row < 0) {
        setParentOf(node, nullptr);
        return;
    }
    // Views still ask the leaving row for its parent while the removal is announced.
    beginRemove(this, row);
    setParentOf(node, nullptr);
    m_values.removeAt(row);
    endRemove();
}

} // namespace KV
