/*
 * Edits a double through a FloatSpinBox. createWidget() reads range and step from the options and
 * leaves the setup to the static createSpinBox(), which connects nothing and so can serve other
 * callers; changed() passes new values to emitChange().
 */
#include "floatvalueedit.h"

#include "kv/propertyedit/floatspinbox.h"

namespace KV {

void FloatValueEdit::setValue(QWidget* widget, const QVariant& value) const
{
    load<QDoubleSpinBox>(widget, [&value](QDoubleSpinBox* spin) { spin->setValue(value.toDouble()); });
}

QWidget* FloatValueEdit::createWidget(QWidget* parent, const QMap<QString, QVariant>& options)
{
    QDoubleSpinBox* spin =
        createSpinBox(parent, option(options, QStringLiteral("minimum"), -defaultMaximum).toDouble(),
                      option(options, QStringLiteral("maximum"), defaultMaximum).toDouble(),
                      option(options, QStringLiteral("step"), 0.1).toDouble());
    // Connected after the setup: a range of 5 to 10 moves the initial 0 to 5, which must not be
    // reported as an edit.
    connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &FloatValueEdit::changed);
    return spin;
}

QDoubleSpinBox* FloatValueEdit::createSpinBox(QWidget* parent, double minimum, double maximum, double step)
{
    auto* spin = new FloatSpinBox(parent);
    // Decimals first: the range is rounded to them.
    spin->setDecimals(decimals);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    return spin;
}

void FloatValueEdit::changed(double value)
{
    emitChange(value);
}

} // namespace KV
