#include "listselection.h"

#include <QAbstractItemView>

namespace KV {

void preselectRow(QAbstractItemView* view, int row)
{
    const QAbstractItemModel* model = view->model();
    if (!model || row < 0)
        return;
    const QModelIndex index = model->index(row, 0);
    if (!index.isValid())
        return;
    view->selectionModel()->select(index, QItemSelectionModel::Select);
    view->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void selectAllRows(QAbstractItemView* view, QItemSelectionModel::SelectionFlags flags)
{
    QAbstractItemModel* model = view->model();
    QItemSelectionModel* selection = view->selectionModel();
    if (!model || !selection || model->rowCount() == 0)
        return;
    selection->select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)), flags);
}

void clearRows(QAbstractItemView* view)
{
    if (QItemSelectionModel* selection = view->selectionModel())
        selection->select(QItemSelection(), QItemSelectionModel::Clear);
}

QModelIndexList selectedRows(const QAbstractItemView* view)
{
    // The view shows column 0 only, so a row counts as selected through that column
    // (selectedRows() of the selection model would ask for every column of the model).
    const QItemSelectionModel* selection = view->selectionModel();
    if (!selection)
        return {};
    QModelIndexList rows;
    for (const QModelIndex& index : selection->selectedIndexes()) {
        if (index.column() == 0)
            rows.append(index);
    }
    return rows;
}

} // namespace KV
