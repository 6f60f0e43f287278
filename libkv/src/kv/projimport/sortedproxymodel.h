#pragma once

#include "kv/kvglobal.h"

#include <QAbstractListModel>
#include <QVector>

namespace KV {
class OrganizableObject;
} // namespace KV

// The import dialog's source list: the rows of a list in its own order, or, while sorted,
// in the list's automatic order.
class KV_EXPORT SortedProxyModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Item
    {
        unsigned index = 0;
        QString text;
    };

    using QAbstractListModel::QAbstractListModel;

    void fromObject(const KV::OrganizableObject& object);
    void clear();
    void setSorted(bool sorted);
    bool isSorted() const { return m_sorted; }
    // The source row shown at `row`.
    unsigned sourceIndex(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // In the automatic order.
    QVector<Item> m_items;
    // Row of the source list -> position in m_items.
    QVector<int> m_bySource;
    bool m_sorted = false;
};
