/*
 * Holds the items picked for import, each a source row with an editable name. Rows are added and
 * removed inside the begin and end calls that keep attached views in step, and an edit arrives
 * through setData().
 */
#include "importmodel.h"

void ImportModel::add(unsigned index, const QString& name)
{
    const int row = m_items.size();
    beginInsertRows(QModelIndex(), row, row);
    m_items.append({index, name});
    endInsertRows();
}

void ImportModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_items.removeAt(row);
    endRemoveRows();
}

int ImportModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root index has rows beneath it.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant ImportModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    if (index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    return m_items.at(index.row()).name;
}

bool ImportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.row() < 0 || index.row() >= m_items.size())
        return false;
    // Only the name changes; the item's index still points at its row in the source list.
    m_items[index.row()].name = value.toString();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ImportModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}
