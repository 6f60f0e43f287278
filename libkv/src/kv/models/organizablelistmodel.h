#pragma once

#include "kv/kvglobal.h"

#include <QAbstractListModel>

namespace KV {

// A reorderable list model. Subclasses own the items; a drop is turned into single
// move() calls, so every reordering goes through the subclass's own bookkeeping.
class KV_EXPORT OrganizableListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // Rows of this model are selectable and draggable; everything else only accepts drops,
    // so items are dropped between rows, never onto one.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    // Moves the dropped rows to the drop row through move(). Always false, so the view
    // never removes the dragged rows itself.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Takes item `from` out and reinserts it so that it ends at `to` (both counted before
    // the call). Equal or out-of-range indices do nothing.
    virtual void move(unsigned int from, unsigned int to) = 0;
};

} // namespace KV
