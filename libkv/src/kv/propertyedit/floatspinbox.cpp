/*
 * Computes the size hints of a double spin box from a capped range. Both hints share hint() and
 * differ in the line edit's height and in the suffix, which only sizeHint() counts.
 */
#include "floatspinbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace KV {

QSize FloatSpinBox::sizeHint() const
{
    return hint(lineEdit()->sizeHint().height(), prefix() + suffix());
}

QSize FloatSpinBox::minimumSizeHint() const
{
    return hint(lineEdit()->minimumSizeHint().height(), prefix());
}

QSize FloatSpinBox::hint(int height, const QString& fixedText) const
{
    // Polishing first lets the style's font take effect before the text is measured.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const QString after = fixedText + QLatin1Char(' ');
    int width = metrics.horizontalAdvance(specialValueText());
    // With six decimals, a range of 3.4e38 either way is measured as -999999.000000 and
    // 999999.000000, while 0 to 1 keeps its own short texts.
    for (const double bound : {std::max(minimum(), -sizingMaximum), std::min(maximum(), sizingMaximum)})
        width = std::max(width, metrics.horizontalAdvance(textFromValue(bound) + after));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // Two pixels for the cursor, as the base class leaves.
    return style()
        ->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width + 2, height), this)
        .expandedTo(QApplication::globalStrut());
}

} // namespace KV
