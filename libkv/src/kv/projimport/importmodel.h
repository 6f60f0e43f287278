/*
 * Declares a flat, editable list of import items that is filled by add(), renamed through
 * setData() and read back through items().
 */
#pragma once

#include "kv/kvglobal.h"
#include "kv/projimport/importinfo.h"

#include <QAbstractListModel>

// The import dialog's destination list; a double-click renames an item.
class KV_EXPORT ImportModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void add(unsigned index, const QString& name);
    void removeAt(int row);
    // Refers to the live list, so a caller that needs it beyond the next change must copy it.
    const QList<ImportItem>& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ImportItem> m_items;
};
