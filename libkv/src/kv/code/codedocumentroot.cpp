/*
 * Stands between the node tree and the views. While isOpen() is false, indexes, data and flags
 * come back empty and no row change is announced, yet the tree itself may go on changing. Two
 * counts serve this: childCount() is the tree's, outlineRows the one views are told, and the end
 * of each announced step brings the second up to the first. Begin and end calls must therefore
 * pair up, for single rows as for resets.
 */
#include "codedocumentroot.h"

#include "kv/code/codedocument.h"
#include "kv/code/codedocument_p.h"
#include "kv/code/rootchildcounts.h"

namespace KV {

CodeDocumentRoot::CodeDocumentRoot(CodeDocument* document, quint32 fileType)
    : RootCode(fileType), m_document(document)
{
}

CodeDocument* CodeDocumentRoot::document() const
{
    return m_document;
}

// passParseCode is negative until the first question of a pass, then holds 0 or 1. An answer from
// an earlier pass is served again unless it is made negative first.
bool CodeDocumentRoot::canParseCode() const
{
    CodeDocumentPrivate* d = m_document->d.get();
    if (!d || !d->reformatting)
        return RootCode::canParseCode();
    if (d->passParseCode < 0)
        d->passParseCode = RootCode::canParseCode() ? 1 : 0;
    return d->passParseCode == 1;
}

bool CodeDocumentRoot::isOpen() const
{
    const CodeDocumentPrivate* d = m_document->d.get();
    return d && d->resetDepth == 0 && d->outlineEnabled;
}

void CodeDocumentRoot::beginInsert(const ParentCode* parent, int row)
{
    m_announced.push(isOpen());
    if (m_announced.top())
        RootCode::beginInsert(parent, row);
}

void CodeDocumentRoot::endInsert()
{
    // The answer stored by the matching begin decides, not isOpen() now, because the outline may
    // have opened or closed in between.
    if (m_announced.pop()) {
        // Set before the base class ends the step, so a view that asks rowCount() in response gets
        // the new number.
        m_document->d->outlineRows = int(childCount());
        RootCode::endInsert();
    }
}

void CodeDocumentRoot::beginRemove(const ParentCode* parent, int row)
{
    m_announced.push(isOpen());
    if (m_announced.top())
        RootCode::beginRemove(parent, row);
}

void CodeDocumentRoot::endRemove()
{
    if (m_announced.pop()) {
        m_document->d->outlineRows = int(childCount());
        RootCode::endRemove();
    }
}

void CodeDocumentRoot::changed(const ParentCode* parent, int row, int role)
{
    if (isOpen())
        RootCode::changed(parent, row, role);
}

void CodeDocumentRoot::insertChild(CodeNode* child, unsigned int index)
{
    RootCode::insertChild(child, index);
    // The row can be found only once the base class has listed the child.
    const int row = childIndex(child);
    if (row >= 0)
        m_document->d->rootCounts.inserted(row, RootChildCounts::keyOf(child));
    m_document->insertChild(child, index);
}

void CodeDocumentRoot::removeChild(CodeNode* child)
{
    m_document->removeChild(child);
    // Read before the base class takes the child off its list, since afterwards its row is lost.
    const int row = childIndex(child);
    RootCode::removeChild(child);
    if (row >= 0)
        m_document->d->rootCounts.removed(row, RootChildCounts::keyOf(child));
}

void CodeDocumentRoot::childKeyChanged()
{
    m_document->d->rootCounts.keyChanged();
}

void CodeDocumentRoot::childChanged(CodeNode* child)
{
    m_document->childChanged(child);
}

QModelIndex CodeDocumentRoot::index(int row, int column, const QModelIndex& parent) const
{
    // Top-level rows are checked against the announced count, not the tree's: with outlineRows at
    // 3, row 3 is refused even if a fourth child is already listed.
    if (!isOpen() || (!parent.isValid() && (row < 0 || row >= m_document->d->outlineRows)))
        return QModelIndex();
    return RootCode::index(row, column, parent);
}

QModelIndex CodeDocumentRoot::parent(const QModelIndex& index) const
{
    return isOpen() ? RootCode::parent(index) : QModelIndex();
}

int CodeDocumentRoot::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && isOpen())
        return RootCode::rowCount(parent);
    return parent.isValid() ? 0 : m_document->d->outlineRows;
}

int CodeDocumentRoot::columnCount(const QModelIndex&) const
{
    const CodeDocumentPrivate* d = m_document->d.get();
    if (!d || d->resetDepth != 0)
        return 0;
    return d->outlineEnabled ? 1 : 0;
}

bool CodeDocumentRoot::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant CodeDocumentRoot::data(const QModelIndex& index, int role) const
{
    return isOpen() ? RootCode::data(index, role) : QVariant();
}

Qt::ItemFlags CodeDocumentRoot::flags(const QModelIndex& index) const
{
    return isOpen() ? RootCode::flags(index) : Qt::NoItemFlags;
}

void CodeDocumentRoot::beginReset()
{
    CodeDocumentPrivate* d = m_document->d.get();
    if (d->resetDepth == 0 && d->outlineEnabled && d->outlineRows != 0) {
        // Announced while the outline is still open, so views can read the rows that are about to
        // go; 5 rows give the range 0 to 4.
        beginRemoveRows(QModelIndex(), 0, d->outlineRows - 1);
        // Closed and emptied before endRemoveRows(), whose signal makes views look again.
        ++d->resetDepth;
        d->outlineRows = 0;
        endRemoveRows();
        return;
    }
    ++d->resetDepth;
}

void CodeDocumentRoot::endReset()
{
    CodeDocumentPrivate* d = m_document->d.get();
    const int n = int(childCount());
    // Just the outermost end brings rows back: at depth 2 the count merely drops to 1, and the
    // next end announces them.
    if (d->resetDepth == 1 && d->outlineEnabled && n > 0) {
        beginInsertRows(QModelIndex(), 0, n - 1);
        --d->resetDepth;
        d->outlineRows = n;
        endInsertRows();
        return;
    }
    --d->resetDepth;
}

QModelIndex CodeDocumentRoot::indexOf(CodeNode* node) const
{
    if (!node || node->type() == Root)
        return QModelIndex();
    // The recursion climbs to the root, whose invalid index is the parent of top-level rows. A
    // node its parent does not list counts as row 0.
    ParentCode* p = node->parent();
    const int row = p ? p->childIndex(node) : 0;
    return index(row < 0 ? 0 : row, 0, indexOf(p));
}

} // namespace KV
