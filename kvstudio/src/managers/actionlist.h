#pragma once

#include <QAbstractListModel>
#include <QVector>

class QAction;

namespace KVS {

class ActionManager;

// The actions of a manager that serve the current editor, extra editor or workspace and
// are visible; the main window lists them and runs the chosen one.
class ActionList : public QAbstractListModel
{
public:
    explicit ActionList(ActionManager* manager);

    // `editors` is null-terminated; null leaves the list empty.
    void setFilter(const char* const* editors);
    // Null beyond the end.
    QAction* at(unsigned row) const;
    bool contains(const QAction* action) const { return m_actions.contains(const_cast<QAction*>(action)); }
    void clear();
    // Drops an action deleted elsewhere.
    void remove(QAction* action);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    ActionManager* m_manager;
    QVector<QAction*> m_actions;
};

} // namespace KVS
