/*
 * Keeps a filtered snapshot of a manager's actions as a list model. setFilter() turns editor names
 * into the bit mask the action records use and takes over the visible actions that share a bit;
 * later visibility changes show only after the next call. The list holds plain pointers, so the
 * manager removes a destroyed action from it and clears it before deleting its own actions.
 */
#include "actionlist.h"

#include "managers/actionmanager.h"
#include "managers/iconmanager.h"

#include <QAction>

namespace KVS {

ActionList::ActionList(ActionManager* manager) : m_manager(manager) {}

void ActionList::clear()
{
    if (m_actions.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_actions.size() - 1);
    m_actions.clear();
    endRemoveRows();
}

void ActionList::remove(QAction* action)
{
    const int row = m_actions.indexOf(action);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_actions.remove(row);
    endRemoveRows();
}

void ActionList::setFilter(const char* const* editors)
{
    clear();
    if (!editors)
        return;
    quint64 filter = 0;
    for (const char* const* editor = editors; *editor; ++editor) {
        // Index and modulo match ActionManager::editorBit(), but an unknown name is skipped here
        // instead of being registered.
        const int index = ActionManager::m_editors.indexOf(QString::fromLatin1(*editor));
        if (index >= 0)
            filter |= quint64(1) << (index % 64);
    }
    QVector<QAction*> passed;
    for (QAction* action : m_manager->actions()) {
        if ((ActionManager::info(action)->editors & filter) && action->isVisible())
            passed << action;
    }
    // beginInsertRows() needs a last row that is not below the first; with nothing passed it would
    // be -1.
    if (passed.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, passed.size() - 1);
    m_actions = passed;
    endInsertRows();
}

QAction* ActionList::at(unsigned row) const
{
    return row < unsigned(m_actions.size()) ? m_actions.at(int(row)) : nullptr;
}

int ActionList::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return m_actions.size();
}

QVariant ActionList::data(const QModelIndex& index, int role) const
{
    QAction* action = index.isValid() ? at(unsigned(index.row())) : nullptr;
    if (!action)
        return QVariant();
    switch (role) {
    case Qt::DecorationRole:
        if (m_manager->iconManager() && index.column() == 0)
            return m_manager->iconManager()->icon(ActionManager::iconFromGlobalAction(action));
        return QVariant();
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return action->toolTip();
    default:
        return QVariant();
    }
}

} // namespace KVS
