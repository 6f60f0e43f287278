#pragma once

#include "kv/kvglobal.h"

#include <QItemSelectionModel>
#include <QModelIndexList>

class QAbstractItemView;

// The row selection of the item checklists: a list view of column 0 of a caller's model.
namespace KV {

// Selects `row` and scrolls it to the top; nothing for a negative or missing row.
KV_EXPORT void preselectRow(QAbstractItemView* view, int row);
// Applies `flags` to column 0 of every top-level row (Select for all, Toggle to invert).
KV_EXPORT void selectAllRows(QAbstractItemView* view, QItemSelectionModel::SelectionFlags flags);
KV_EXPORT void clearRows(QAbstractItemView* view);
// The selected rows, one index of column 0 each, in the order of the selection model.
KV_EXPORT QModelIndexList selectedRows(const QAbstractItemView* view);

} // namespace KV
