/*
 * Edits a string in a line edit and reports its text on change; the validator it builds from the
 * options also serves the combo box editor.
 */
#include "stringvalueedit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace KV {

void StringValueEdit::setValue(QWidget* widget, const QVariant& value) const
{
    load<QLineEdit>(widget, [&value](QLineEdit* edit) { edit->setText(value.toString()); });
}

QWidget* StringValueEdit::createWidget(QWidget* parent, const QMap<QString, QVariant>& options)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(validator(options, edit));
    edit->setInputMask(option(options, QStringLiteral("mask"), QString()).toString());
    edit->setMinimumWidth(125);
    // textChanged fires on each keystroke, so text the validator still regards as incomplete is
    // reported too. Connecting last keeps the mask setup above from being reported.
    connect(edit, &QLineEdit::textChanged, this, &StringValueEdit::changed);
    return edit;
}

QValidator* StringValueEdit::validator(const QMap<QString, QVariant>& options, QObject* parent)
{
    const QString pattern = option(options, QStringLiteral("validator"), QString()).toString();
    if (pattern.isEmpty())
        return nullptr;
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

void StringValueEdit::changed(const QString& value)
{
    emitChange(value);
}

} // namespace KV
