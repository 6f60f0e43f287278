#pragma once

#include "kv/kvglobal.h"

#include <QDoubleSpinBox>

namespace KV {

// A double spin box as wide as one whose range is `sizingMaximum` either way, whatever its
// own range: the range of every finite float would make it as wide as forty digits.
class KV_EXPORT FloatSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    static constexpr double sizingMaximum = 999999.0;

    using QDoubleSpinBox::QDoubleSpinBox;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // As QAbstractSpinBox measures its hints, with the range cut to the sizing one.
    QSize hint(int height, const QString& fixedText) const;
};

} // namespace KV
