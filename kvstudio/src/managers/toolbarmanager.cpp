#include "toolbarmanager.h"

#include "managers/iconmanager.h"
#include "managers/toolbaritems.h"

#include <QAction>
#include <QToolBar>

namespace KVS {

void ToolBarManager::setItems(ToolBarItems* items, bool append)
{
    const bool listed = items && !items->actions().isEmpty();
    bool visible = listed;
    if (append) {
        visible = listed || !m_toolBar->actions().isEmpty();
    } else {
        if (items)
            m_toolBar->setIconSize(QSize(items->iconSize(), items->iconSize()));
        // The separators are the toolbar's own actions: clear() only takes them off.
        const QList<QAction*> shown = m_toolBar->actions();
        m_toolBar->clear();
        for (QAction* action : shown) {
            if (action->isSeparator() && action->parent() == m_toolBar)
                delete action;
        }
    }
    if (items) {
        for (QAction* action : items->actions()) {
            if (action) {
                IconManager::applyWaiting(action);
                m_toolBar->addAction(action);
            } else {
                m_toolBar->addSeparator();
            }
        }
    }
    // The toolbar's own flag, not whether its window is on screen yet.
    if (m_toolBar->isHidden() == visible)
        m_toolBar->setVisible(visible);
}

} // namespace KVS
