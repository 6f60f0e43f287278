/*
 * Lets a view reorder a list by drag and drop. flags() offers the rows for dragging and the space
 * outside them for dropping; dropMimeData() then decodes the dragged rows, sorts them and hands
 * them one at a time to the subclass's move(). Since a move renumbers the list, the waiting rows
 * and the target are adjusted along the way.
 */
#include "organizablelistmodel.h"

#include <QDataStream>
#include <QMimeData>

#include <algorithm>

namespace KV {

Qt::ItemFlags OrganizableListModel::flags(const QModelIndex& index) const
{
    if (index.isValid() && index.model() == this && index.row() < rowCount())
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsDropEnabled;
}

Qt::DropActions OrganizableListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

namespace {

// The rows of the item-model framework's drag encoding: row, column, role map per item.
QList<int> draggedRows(const QMimeData& data)
{
    QList<int> rows;
    const QStringList formats = data.formats();
    if (formats.isEmpty())
        return rows;
    QByteArray encoded = data.data(formats.first());
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    while (!stream.atEnd()) {
        qint32 row = 0;
        qint32 column = 0;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        // Data that ends early or does not decode stops the reading; the rows read before it still
        // count.
        if (stream.status() != QDataStream::Ok)
            break;
        rows.append(row);
    }
    return rows;
}

} // namespace

bool OrganizableListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                        const QModelIndex&)
{
    if (!data || action != Qt::MoveAction)
        return false;
    const int count = rowCount();
    if (count <= 0)
        return false;
    int target = row < 0 ? 0 : row;
    if (target >= count)
        target = count - 1;

    QList<int> pending = draggedRows(*data);
    std::sort(pending.begin(), pending.end());
    while (!pending.isEmpty()) {
        const int from = pending.takeFirst();
        if (from < 0 || from >= count)
            continue;
        // Taking a row out from above pulls the rows behind it up by one. Rows 0 and 2 dropped at
        // 4 give move(0, 3); row 2 has then become 1, which gives move(1, 3).
        if (from < target) {
            if (from != target - 1)
                move(unsigned(from), unsigned(target - 1));
            for (int& other : pending)
                if (other > from && other <= target)
                    --other;
        } else if (from > target) {
            move(unsigned(from), unsigned(target));
            for (int& other : pending)
                if (other >= target && other < from)
                    ++other;
            // The next row has to land behind this one: rows 3 and 5 dropped at 1 end at 1 and 2.
            ++target;
        }
    }
    return false;
}

} // namespace KV
