#include "kv/core/interface.h"

#include "kv/widgets/control.h"
#include "kv/widgets/itemsdlg.h"
#include "kv/widgets/menu.h"

// The interface's helpers that make the framework's widgets live with the widgets, so
// that the core includes none of them.
namespace KV {

ItemsDialog* Interface::itemsDialog(QWidget* parent, const char* iconName, const QString& title,
                                    QAbstractItemModel* model, int currentRow) const
{
    return new ItemsDlg(parent, iconName, title, model, currentRow);
}

QWidget* Interface::actionControl(const QString& name, QAction* action, Menu* menu)
{
    if (menu && action)
        menu->addAction(action);
    return control(name, Control::actionButton(action));
}

} // namespace KV
