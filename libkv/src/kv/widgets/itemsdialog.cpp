/*
 * Sets the window title shared by the item pickers derived from it.
 */
#include "itemsdialog.h"

namespace KV {

ItemsDialog::ItemsDialog(QWidget* parent, const QString& title)
    : QDialog(parent)
{
    setWindowTitle(title);
}

ItemsDialog::~ItemsDialog() = default;

} // namespace KV
