/*
 * Supplies the fixed column layout for variable trees: three columns at each level, with headings
 * translated in Variable's context, leaving rows and cell contents to subclasses.
 */
#include "variablesmodel.h"

#include "kv/engineapi/variable.h"

namespace KV {

int VariablesModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant VariablesModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return Variable::tr("Name");
    case ValueColumn:
        return Variable::tr("Value");
    case TypeColumn:
        return Variable::tr("Type");
    default:
        return QVariant();
    }
}

} // namespace KV
