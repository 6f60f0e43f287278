#pragma once

#include "kv/kvglobal.h"

#include <QAbstractListModel>
#include <QList>

class SnipField;

// The snippet editor's fields in order; owns them. A row shows the field's title.
class KV_EXPORT SnipFieldsModel : public QAbstractListModel
{
public:
    ~SnipFieldsModel() override;

    // Null for a row out of range.
    SnipField* at(unsigned row) const;
    // Takes the field over as the last row.
    void add(SnipField* field);
    // Deletes the row's field; a row out of range is ignored.
    void remove(unsigned row);
    // Both rows valid and different.
    void move(unsigned from, unsigned to);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SnipField*> m_fields;
};
