/*
 * Shows a definition's elements as a checkable list, where the check mark is the element's
 * visibility. The model stores no rows of its own: it reads the definition's live list on each
 * call, and the definition announces insertions and removals. Moving a row cuts the element's text
 * and writes it elsewhere in the document, so the text stays the source of the order.
 */
#include "mbackgrounddefmodel.h"

#include "background/mbackground.h"
#include "background/mbackgrounddef.h"

#include "kv/code/codedocument.h"

MBackgroundDefModel::MBackgroundDefModel(MBackgroundDef* definition) : m_definition(definition) {}

// While the document is being rewritten, data gives nothing and setData refuses, so views do not
// read elements in the middle of a change.
bool MBackgroundDefModel::inCodeChange() const
{
    const KV::CodeDocument* doc = m_definition->document();
    return doc && doc->isCodeBeingChanged();
}

int MBackgroundDefModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_definition->elements().size();
}

Qt::ItemFlags MBackgroundDefModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags own = KV::OrganizableObject::flags(index);
    return index.isValid() ? own | Qt::ItemIsUserCheckable : own;
}

QVariant MBackgroundDefModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || inCodeChange())
        return QVariant();
    const MBackground* element = m_definition->elements().at(index.row());
    if (role == Qt::CheckStateRole)
        return element->isVisible() ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole)
        return element->name();
    return QVariant();
}

bool MBackgroundDefModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || inCodeChange())
        return false;
    if (role == Qt::CheckStateRole)
        m_definition->elements().at(index.row())->setVisible(value.toInt() == Qt::Checked);
    return true;
}

void MBackgroundDefModel::move(unsigned int from, unsigned int to)
{
    const QList<MBackground*>& elements = m_definition->elements();
    const unsigned count = unsigned(elements.size());
    KV::CodeDocument* doc = m_definition->document();
    if (from >= count || to >= count || from == to || !doc)
        return;
    MBackground* source = elements.at(int(from));
    // The text is taken before the element is removed. Selected text uses the paragraph separator
    // as its line end, and a trailing one is dropped so it is not written back as an extra line.
    QString text = source->selectAll().selectedText();
    if (text.endsWith(QChar::ParagraphSeparator))
        text.chop(1);
    m_definition->m_moving = true;
    // Qt expects the target row in the numbering before the move, so a move down needs one more:
    // from 0 to 2 in A B C D is announced as row 3.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(from < to ? to + 1 : to));
    beginChange();
    // Taken out of the list first, so `to` counts without the source: B C D remain, and row 2
    // means before D, giving B C A D. As `from` and `to` differ, at least one element is left and
    // last() is valid.
    m_definition->removeItem(source);
    source->remove(true);
    if (to == unsigned(elements.size()))
        doc->insertAfter(elements.last(), text, false);
    else
        doc->insertBefore(elements.at(int(to)), text, false);
    endChange();
    endMoveRows();
    // Cleared only after endMoveRows, so the list changes inside the move send no row signals of
    // their own.
    m_definition->m_moving = false;
}

void MBackgroundDefModel::beginChange()
{
    if (KV::CodeDocument* doc = m_definition->document())
        doc->beginChange();
}

void MBackgroundDefModel::endChange()
{
    if (KV::CodeDocument* doc = m_definition->document())
        doc->endChange();
}

void MBackgroundDefModel::remove(unsigned int index)
{
    if (index < unsigned(m_definition->elements().size()))
        m_definition->elements().at(int(index))->remove(true);
}

// Both indexes must be valid rows, as they are not checked. Upper and lower case count as
// different.
int MBackgroundDefModel::compare(unsigned int left, unsigned int right) const
{
    const QList<MBackground*>& elements = m_definition->elements();
    return QString::compare(elements.at(int(left))->name(), elements.at(int(right))->name(), Qt::CaseSensitive);
}
