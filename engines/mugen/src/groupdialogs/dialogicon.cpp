/*
 * Looks up an icon by name in the application interface and sets it.
 */
#include "dialogicon.h"

#include "kv/core/interface.h"

#include <QIcon>
#include <QWidget>

void setDialogIcon(QWidget& dialog, const char* icon)
{
    if (const KV::Interface* interface = KV::Interface::instance())
        dialog.setWindowIcon(interface->icon(QLatin1String(icon)));
}
