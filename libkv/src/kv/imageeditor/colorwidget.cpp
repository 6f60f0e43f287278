/*
 * Paints one colour as a 16 pixel high swatch with a grey and white edge.
 */
#include "colorwidget.h"

#include <QPainter>

namespace KV {

ColorWidget::ColorWidget(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(16);
}

void ColorWidget::setColor(const QRgb& colour)
{
    m_color = QColor::fromRgba(colour);
    update();
}

void ColorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.setPen(Qt::NoPen);
    // Alpha 255 would hide the checkerboard completely, so it is drawn only below that.
    if (m_color.alpha() <= 254) {
        painter.fillRect(rect(), Qt::white);
        // Squares of 4 pixels: even rows start at x = 0, odd rows at 4, and each steps by 8 to
        // leave white gaps.
        for (int i = 0; 4 * i < h; ++i)
            for (int x = (i % 2) * 4; x < w; x += 8)
                painter.fillRect(x, 4 * i, 4, 4, Qt::gray);
    }
    painter.fillRect(rect(), m_color);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, 0, w - 2, 0);
    painter.drawLine(0, 0, 0, h - 2);
    painter.setPen(Qt::white);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
}

} // namespace KV
