/*
 * Edits an int through a spin box whose range comes from the options, or is the full int range
 * without them; changed() passes new values to emitChange().
 */
#include "intvalueedit.h"

#include <QSpinBox>

#include <limits>

namespace KV {

void IntValueEdit::setValue(QWidget* widget, const QVariant& value) const
{
    load<QSpinBox>(widget, [&value](QSpinBox* spin) { spin->setValue(value.toInt()); });
}

QWidget* IntValueEdit::createWidget(QWidget* parent, const QMap<QString, QVariant>& options)
{
    auto* spin = new QSpinBox(parent);
    spin->setMinimum(option(options, QStringLiteral("minimum"), std::numeric_limits<int>::min()).toInt());
    // The later call wins when the bounds cross: minimum 10 and maximum 5 give the range 5 to 5.
    spin->setMaximum(option(options, QStringLiteral("maximum"), std::numeric_limits<int>::max()).toInt());
    // Connected after the range, so the clamp of the initial 0 is not reported.
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &IntValueEdit::changed);
    return spin;
}

void IntValueEdit::changed(int value)
{
    emitChange(value);
}

} // namespace KV
