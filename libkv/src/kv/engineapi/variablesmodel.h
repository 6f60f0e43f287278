#pragma once

#include "kv/kvglobal.h"

#include <QAbstractItemModel>

namespace KV {

class Variable;

// The tree of a debuggee's variables: name, value as text and type name per row. The
// value column is the one implementations refresh with dataChanged().
class KV_EXPORT VariablesModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { NameColumn = 0, ValueColumn = 1, TypeColumn = 2, ColumnCount = 3 };

    using QAbstractItemModel::QAbstractItemModel;

    // 3 for every parent.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // "Name", "Value", "Type" for the display role in either orientation; invalid otherwise.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The variable shown in that row; null for rows that are not variables.
    virtual Variable* variable(const QModelIndex& index) const = 0;
};

} // namespace KV
