#pragma once

#include "kv/propertyedit/propertyvalueedit.h"

class QDoubleSpinBox;

namespace KV {

// A double spin box; reads and emits a double. Options "minimum", "maximum" and "step".
class KV_EXPORT FloatValueEdit : public PropertyValueEdit
{
    Q_OBJECT
public:
    // The range without options: every finite 32-bit float.
    static constexpr double defaultMaximum = 3.4028235e38;
    // Six decimals keep the values of definition files as they are written.
    static constexpr int decimals = 6;

    void setValue(QWidget* widget, const QVariant& value) const override;
    QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) override;

    // A double spin box of the editors' width and decimals, its range and step set.
    static QDoubleSpinBox* createSpinBox(QWidget* parent, double minimum, double maximum, double step);

private slots:
    void changed(double value);
};

} // namespace KV
