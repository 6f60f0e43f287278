#pragma once

#include <QList>

class QAction;

namespace KVS {

// The content of one named toolbar: an icon size and the actions in order, a null entry
// standing for a separator. The actions are not owned.
class ToolBarItems
{
public:
    explicit ToolBarItems(int iconSize = 24) : m_iconSize(iconSize) {}

    // Pixels, used for width and height.
    int iconSize() const { return m_iconSize; }
    void setIconSize(int size) { m_iconSize = size; }

    // Null appends a separator; an action may be listed more than once.
    void addAction(QAction* action) { m_actions.append(action); }
    void clear() { m_actions.clear(); }
    bool contains(QAction* action) const { return m_actions.contains(action); }
    // The action at `index`; null for a separator or an index past the end.
    QAction* operator[](unsigned index) const
    {
        return index < unsigned(m_actions.size()) ? m_actions.at(int(index)) : nullptr;
    }
    const QList<QAction*>& actions() const { return m_actions; }

private:
    int m_iconSize;
    QList<QAction*> m_actions;
};

} // namespace KVS
