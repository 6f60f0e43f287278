#pragma once

class QToolBar;

namespace KVS {

class ToolBarItems;

// Rebuilds one toolbar from a toolbar item list. The toolbar is not owned.
class ToolBarManager
{
public:
    explicit ToolBarManager(QToolBar* toolBar) : m_toolBar(toolBar) {}

    QToolBar* widget() const { return m_toolBar; }

    // Without `append` the toolbar is cleared and takes the list's icon size; it is shown
    // exactly when the list has an entry (a null list clears and hides it). With `append`
    // the entries follow the present actions and the toolbar is shown when it had or now
    // has actions.
    void setItems(ToolBarItems* items, bool append);

private:
    QToolBar* m_toolBar;
};

} // namespace KVS
