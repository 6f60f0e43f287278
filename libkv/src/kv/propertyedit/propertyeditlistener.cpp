/*
 * Turns an editor's change signal into a setValue call on the provider, using the pointer and
 * decimal index stored on the widget, so it keeps no state itself.
 */
#include "propertyeditlistener.h"

#include "kv/models/propertyprovider.h"
#include "kv/propertyedit/propertyvalueedit.h"

#include <QWidget>

namespace KV {

void PropertyEditListener::valueChanged(QWidget* widget, const QVariant& value)
{
    if (!widget)
        return;
    auto* provider =
        static_cast<PropertyProvider*>(widget->property(PropertyValueEdit::providerProperty).value<void*>());
    bool ok = false;
    const unsigned index = widget->objectName().toUInt(&ok);
    if (provider && ok)
        provider->setValue(index, value);
}

} // namespace KV
