/*
 * Turns table rows into actions, menu entries and controls. Rows are handled in order, so their
 * order is the menu's order, and a skipped row leaves nothing behind.
 */
#include "actiontable.h"

#include "kv/core/interface.h"
#include "kv/extension/extensionmanager.h"
#include "kv/widgets/menu.h"

namespace KV {

ActionTable::ActionTable(Interface& iface, const char* const* editors, const Translator* texts, QObject* receiver)
    : m_interface(iface), m_editors(editors), m_texts(texts), m_receiver(receiver)
{
}

QList<QAction*> ActionTable::make(std::initializer_list<Row> rows, Menu* menu) const
{
    QList<QAction*> made;
    for (const Row& row : rows) {
        if (row.place == Separator) {
            if (menu)
                menu->addSeparator();
            continue;
        }
        // A row left out here does not touch its field either, so the owner has to initialise that
        // pointer.
        if (row.needs && ExtensionManager::list(*row.needs).isEmpty())
            continue;
        const QString name = QLatin1String(row.name);
        QAction* action = m_interface.action(m_editors, name, m_texts, row.textId, row.checkable, m_receiver,
                                             row.slot, row.enable, false);
        // Stored before the null check, so that the field reads null when no action was made.
        if (row.field)
            *row.field = action;
        if (!action)
            continue;
        made << action;
        if (row.place != ActionOnly)
            m_interface.actionControl(name, action, row.place == InMenu ? menu : nullptr);
    }
    return made;
}

} // namespace KV
