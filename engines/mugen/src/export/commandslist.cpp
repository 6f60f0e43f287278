/*
 * Presents a vector of commands to a Qt view as a two-column table. The view asks for counts, cell
 * values and flags, and sends edits back through setData, which changes the model's own vector;
 * commands() then gives the edited state. The rows are fixed at construction, so no insert or
 * remove signals are needed.
 */
#include "commandslist.h"

namespace {

enum Column { NameColumn = 0, CommandColumn = 1, ColumnCount = 2 };

} // namespace

CommandsList::CommandsList(QObject* parent, QVector<MProject::CommandInfo> commands)
    : QAbstractTableModel(parent), m_commands(std::move(commands))
{
}

int CommandsList::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : m_commands.size();
}

int CommandsList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool CommandsList::holds(const QModelIndex& index) const
{
    // An index of another model, such as a proxy, could carry a row number that means something
    // else here.
    return index.isValid() && index.model() == this && index.row() < m_commands.size();
}

QVariant CommandsList::data(const QModelIndex& index, int role) const
{
    if (!holds(index))
        return QVariant();
    const MProject::CommandInfo& command = m_commands.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (index.column() == NameColumn)
            return command.name;
        if (index.column() == CommandColumn)
            return command.command;
    }
    // A view draws a check box wherever a check state is returned, so the other column gives none.
    if (role == Qt::CheckStateRole && index.column() == NameColumn)
        return command.included ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool CommandsList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!holds(index))
        return false;
    MProject::CommandInfo& command = m_commands[index.row()];
    // A partial check (1) differs from Qt::Checked (2) and leaves the command out.
    if (role == Qt::CheckStateRole)
        command.included = value.toInt() == Qt::Checked;
    else if (role == Qt::EditRole && index.column() == NameColumn)
        command.name = value.toString();
    else
        return false;
    // The check box shows in the name column, whatever column was set.
    emit dataChanged(index.siblingAtColumn(NameColumn), index);
    return true;
}

QVariant CommandsList::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == NameColumn)
        return tr("Name");
    if (section == CommandColumn)
        return tr("Command");
    return QVariant();
}

Qt::ItemFlags CommandsList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
}
