/*
 * Scans the direct children of one parent in row order, so the first of several equal names is
 * returned.
 */
#include "modelrows.h"

#include <QAbstractItemModel>

namespace KVTest {

QModelIndex rowNamed(const QAbstractItemModel& model, const QModelIndex& parent, const QString& name)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (child.data().toString() == name)
            return child;
    }
    return QModelIndex();
}

} // namespace KVTest
