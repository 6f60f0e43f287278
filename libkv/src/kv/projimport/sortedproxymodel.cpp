/*
 * Shows one list in two orders without reloading it. fromObject() copies the texts in sorted order
 * and notes where each source row went; data() and sourceIndex() then choose the order by
 * m_sorted. The object is read only during that call, so later changes to it need another
 * fromObject().
 */
#include "sortedproxymodel.h"

#include "kv/models/organizableobject.h"

#include <algorithm>

void SortedProxyModel::clear()
{
    if (m_items.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
    m_items.clear();
    m_bySource.clear();
    endRemoveRows();
}

void SortedProxyModel::fromObject(const KV::OrganizableObject& object)
{
    clear();
    const int count = object.rowCount();
    if (count <= 0)
        return;
    QVector<unsigned> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = unsigned(i);
    // Stable, so equal items keep the list's order, as inserting each after its equals does.
    std::stable_sort(order.begin(), order.end(),
                     [&object](unsigned left, unsigned right) { return object.compare(left, right) < 0; });
    beginInsertRows(QModelIndex(), 0, count - 1);
    m_items.reserve(count);
    m_bySource.resize(count);
    // For texts C, A, B sorted by name, order is 1, 2, 0 and m_bySource becomes 2, 0, 1. Unsorted
    // row 0 then reads m_items[2], which is C, and sorted row 0 reads A, whose source row is 1.
    for (unsigned index : order) {
        m_bySource[int(index)] = m_items.size();
        m_items.append({index, object.data(object.index(int(index), 0), Qt::DisplayRole).toString()});
    }
    endInsertRows();
}

void SortedProxyModel::setSorted(bool sorted)
{
    m_sorted = sorted;
    if (!m_items.isEmpty())
        emit dataChanged(index(0, 0), index(m_items.size() - 1, 0));
}

unsigned SortedProxyModel::sourceIndex(int row) const
{
    // Unsorted rows are source rows already. While sorted, row must be within the list, as at()
    // does not accept others.
    return m_sorted ? m_items.at(row).index : unsigned(row);
}

int SortedProxyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant SortedProxyModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    return m_items.at(m_sorted ? index.row() : m_bySource.at(index.row())).text;
}
