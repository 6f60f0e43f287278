/*
 * Supplies the defaults that concrete editors override where they need more, along with the option
 * lookups and the change report they share.
 */
#include "propertyvalueedit.h"

#include <QWidget>

namespace KV {

unsigned PropertyValueEdit::capabilities() const
{
    return 0;
}

void PropertyValueEdit::setEnabled(QWidget* widget, bool enabled) const
{
    widget->setEnabled(enabled);
}

void PropertyValueEdit::setFolded(QWidget*, bool) const {}

void PropertyValueEdit::retranslate(QWidget*, const PropertyValueEditTranslator&) const {}

QVariant PropertyValueEdit::option(const QMap<QString, QVariant>& options, const QString& key,
                                   const QVariant& fallback)
{
    const auto found = options.constFind(key);
    return found == options.constEnd() ? fallback : found.value();
}

void* PropertyValueEdit::pointerOption(const QMap<QString, QVariant>& options, const QString& key, void* fallback)
{
    const auto found = options.constFind(key);
    if (found == options.constEnd())
        return fallback;
    return found.value().userType() == QMetaType::VoidStar ? found.value().value<void*>() : nullptr;
}

void PropertyValueEdit::emitChange(const QVariant& value)
{
    // sender() is set only while a slot runs in answer to a signal. Called any other way, this
    // reports a null widget, which the listener ignores.
    emit valueChanged(qobject_cast<QWidget*>(sender()), value);
}

} // namespace KV
