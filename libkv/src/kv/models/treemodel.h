#pragma once

#include "kv/models/itemmodel.h"

#include <QList>

class QTreeView;

namespace KV {

// The core's item model for trees. It keeps, for the tree view that shows it, the state
// the view saves before rows change and restores afterwards.
class KV_EXPORT TreeModel : public ItemModel
{
    Q_OBJECT
public:
    explicit TreeModel(QObject* parent = nullptr);
    ~TreeModel() override;

    // Column widths and the vertical scroll position; the expanded items are tracked as
    // the view expands and collapses them.
    void saveExpandedState(QTreeView* view);
    // Expands the tracked items again and puts back widths and scroll position; nothing
    // at all while no item is tracked.
    void restoreExpandedState(QTreeView* view);
    void restoreExpandedState(QTreeView* view, const QModelIndex& parent);

    // Tracks one item of the view by its index's internal id.
    void itemExpanded(quintptr id);
    void itemCollapsed(quintptr id);
    const QList<quintptr>& expandedIds() const { return m_expandedIds; }

protected:
    // The internal ids of the expanded items' model indexes.
    QList<quintptr> m_expandedIds;
    QList<int> m_columnWidths;
    int m_scrollValue = 0;
};

} // namespace KV
