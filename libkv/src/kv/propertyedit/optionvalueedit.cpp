/*
 * Edits a choice among fixed items as the index of the current combo box entry, loaded by
 * setValue() and sent on by changed().
 */
#include "optionvalueedit.h"

#include <QComboBox>

namespace KV {

void OptionValueEdit::setValue(QWidget* widget, const QVariant& value) const
{
    load<QComboBox>(widget, [&value](QComboBox* combo) { combo->setCurrentIndex(value.toInt()); });
}

QWidget* OptionValueEdit::createWidget(QWidget* parent, const QMap<QString, QVariant>& options)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(option(options, QStringLiteral("items"), QStringList()).toStringList());
    // Connected after addItems(), because adding the first item makes it current and would be
    // reported as a change.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OptionValueEdit::changed);
    return combo;
}

void OptionValueEdit::changed(int index)
{
    emitChange(index);
}

} // namespace KV
