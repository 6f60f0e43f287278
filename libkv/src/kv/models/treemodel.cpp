/*
 * Keeps the look of a tree view across changes to its rows. Expanded items are tracked by internal
 * id as they are reported, while saveExpandedState() takes column widths and scroll position.
 * restoreExpandedState() puts all of it back, walking the tree from the root, so the save has to
 * come before it.
 */
#include "treemodel.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

namespace KV {

TreeModel::TreeModel(QObject* parent) : ItemModel(parent) {}

TreeModel::~TreeModel() = default;

void TreeModel::itemExpanded(quintptr id)
{
    if (!m_expandedIds.contains(id))
        m_expandedIds << id;
}

void TreeModel::itemCollapsed(quintptr id)
{
    m_expandedIds.removeAll(id);
}

void TreeModel::saveExpandedState(QTreeView* view)
{
    m_columnWidths.clear();
    const int columns = columnCount();
    for (int column = 0; column < columns; ++column)
        m_columnWidths << view->columnWidth(column);
    m_scrollValue = view->verticalScrollBar()->value();
}

void TreeModel::restoreExpandedState(QTreeView* view)
{
    if (m_expandedIds.isEmpty())
        return;
    const bool visible = view->isVisible();
    const bool updating = view->updatesEnabled();
    // Updates stay off so that the single expansions are not painted one after the other.
    if (visible)
        view->setUpdatesEnabled(false);
    restoreExpandedState(view, QModelIndex());
    const int columns = columnCount();
    // Columns added since the save have no stored width and keep their current one.
    for (int column = 0; column < columns && column < m_columnWidths.size(); ++column)
        view->setColumnWidth(column, m_columnWidths.at(column));
    view->verticalScrollBar()->setValue(m_scrollValue);
    // Once more after the pending layout work, which may move the scroll bar again.
    QPointer<QTreeView> guarded(view);
    // Copied so that the delayed call does not touch the model, which may be gone by then.
    const int value = m_scrollValue;
    QTimer::singleShot(0, [guarded, value] {
        if (guarded)
            guarded->verticalScrollBar()->setValue(value);
    });
    if (visible && updating)
        view->setUpdatesEnabled(true);
}

void TreeModel::restoreExpandedState(QTreeView* view, const QModelIndex& parent)
{
    const int rows = rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex item = index(row, 0, parent);
        // Skipping an untracked item skips its whole sub-tree, so tracked items below a collapsed
        // one are not expanded. The match works only for items whose internal id outlived the row
        // change.
        if (!m_expandedIds.contains(item.internalId()))
            continue;
        view->expand(item);
        restoreExpandedState(view, item);
    }
}

} // namespace KV
