/*
 * Edits a bool through a check box: setValue() loads the state, and a toggle goes through
 * changed() to emitChange() with the new state.
 */
#include "boolvalueedit.h"

#include <QCheckBox>

namespace KV {

void BoolValueEdit::setValue(QWidget* widget, const QVariant& value) const
{
    load<QCheckBox>(widget, [&value](QCheckBox* check) { check->setChecked(value.toBool()); });
}

QWidget* BoolValueEdit::createWidget(QWidget* parent, const QMap<QString, QVariant>&)
{
    auto* check = new QCheckBox(parent);
    connect(check, &QCheckBox::toggled, this, &BoolValueEdit::changed);
    return check;
}

void BoolValueEdit::changed(bool checked)
{
    emitChange(checked);
}

} // namespace KV
