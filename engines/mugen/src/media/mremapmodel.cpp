/*
 * Keeps an editable four-column table that maps one palette identifier to another. Views read and
 * write single cells through data and setData, which both go through cell to turn a column into a
 * field, while find scans the rows from the top to resolve an identifier. Row changes are
 * announced with the range that really changes.
 */
#include "mremapmodel.h"

MRemapModel::MRemapModel(QObject* parent) : QAbstractTableModel(parent), m_items(1)
{
}

int MRemapModel::rowCount(const QModelIndex&) const
{
    return m_items.size();
}

int MRemapModel::columnCount(const QModelIndex&) const
{
    return 4;
}

QVariant MRemapModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("Src Grp");
    case 1: return tr("Src Num");
    case 2: return tr("Dst Grp");
    case 3: return tr("Dst Num");
    default: return QVariant();
    }
}

// Column 3 and anything else land on the last field, so callers must reject columns above 3 first.
qint32& MRemapModel::cell(RemapItem& item, int column)
{
    switch (column) {
    case 0: return item.sourceGroup;
    case 1: return item.sourceIndex;
    case 2: return item.destinationGroup;
    default: return item.destinationIndex;
    }
}

QVariant MRemapModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size() || index.column() > 3
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // Works on a copy because cell returns a writable reference and this method is const.
    RemapItem item = m_items[index.row()];
    return cell(item, index.column());
}

Qt::ItemFlags MRemapModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool MRemapModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_items.size() || index.column() > 3)
        return false;
    // A value that doesn't convert to a number is stored as 0.
    cell(m_items[index.row()], index.column()) = value.toInt();
    emit dataChanged(index, index);
    return true;
}

bool MRemapModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count <= 0)
        return false;
    // Rows are announced where they really land: positions past the end append.
    const int first = qBound(0, row, m_items.size());
    // With 5 rows, inserting 2 at position 9 announces and fills rows 5 and 6.
    beginInsertRows(parent, first, first + count - 1);
    m_items.insert(first, count, RemapItem());
    endInsertRows();
    return true;
}

bool MRemapModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Rows past the end are skipped, and only rows that exist are announced.
    if (count <= 0 || row < 0 || row >= m_items.size())
        return true;
    // With 4 rows, removing 3 from row 2 gives a last row of 3, so two rows go. A request that
    // matches no row still returns true.
    const int last = qMin(row + count, m_items.size()) - 1;
    beginRemoveRows(parent, row, last);
    m_items.remove(row, last - row + 1);
    endRemoveRows();
    return true;
}

KV::SubItem MRemapModel::find(const KV::SubItem& id) const
{
    // Rows may repeat a source; the upper one wins. The destination is returned as it stands and
    // not looked up again, so rows don't chain.
    for (const RemapItem& item : m_items)
        if (item.sourceGroup == id.group && item.sourceIndex == id.number)
            return KV::SubItem{item.destinationGroup, item.destinationIndex};
    return id;
}
