/*
 * Edits a string in a combo box that also takes typed text, with the pattern check borrowed from
 * the plain string editor.
 */
#include "stringoptionvalueedit.h"

#include "kv/propertyedit/stringvalueedit.h"

#include <QComboBox>

namespace KV {

void StringOptionValueEdit::setValue(QWidget* widget, const QVariant& value) const
{
    load<QComboBox>(widget, [&value](QComboBox* combo) { combo->setEditText(value.toString()); });
}

QWidget* StringOptionValueEdit::createWidget(QWidget* parent, const QMap<QString, QVariant>& options)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setValidator(StringValueEdit::validator(options, combo));
    combo->addItems(option(options, QStringLiteral("items"), QStringList()).toStringList());
    // Connected after addItems, which selects the first item of an empty box and would otherwise
    // report that text as an edit.
    connect(combo, &QComboBox::editTextChanged, this, &StringOptionValueEdit::changed);
    return combo;
}

void StringOptionValueEdit::changed(const QString& value)
{
    emitChange(value);
}

} // namespace KV
