#include "paletteremapwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace KV {

PaletteRemapWidget::PaletteRemapWidget(QWidget* parent, bool horizontal) : QWidget(parent), m_horizontal(horizontal)
{
}

void PaletteRemapWidget::setCurrentRow(unsigned char row)
{
    m_currentRow = row;
    repaint();
}

void PaletteRemapWidget::setRow(unsigned char row, unsigned char source, unsigned char target)
{
    if (row < rowCount)
        m_rows[row] = Row{source, target};
}

QPair<int, int> PaletteRemapWidget::getColorIndex(QPoint point) const
{
    const int along = m_horizontal ? point.x() : point.y();
    return {along / m_cellSize, along % m_cellSize};
}

int PaletteRemapWidget::pairAt(QPointF point) const
{
    const int along = int(std::lround(m_horizontal ? point.x() : point.y()));
    return along < 0 ? -1 : along / m_cellSize;
}

void PaletteRemapWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    event->accept();
    const int pair = pairAt(event->localPos());
    if (pair >= 0 && pair < rowCount)
        QToolTip::showText(event->globalPos(), QStringLiteral("%1, %2").arg(m_rows[pair].source).arg(m_rows[pair].target));
}

void PaletteRemapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    event->accept();
    const int pair = pairAt(event->localPos());
    if (pair < 0 || pair >= rowCount)
        return;
    if (m_selectable && event->button() == Qt::LeftButton) {
        m_currentRow = static_cast<unsigned char>(pair);
        update();
    }
}

void PaletteRemapWidget::drawCell(QPainter& painter, int x, int y, const RGBA& e, bool selected) const
{
    const int c = m_cellSize;
    const int half = c / 2;
    const QColor colour(e.red, e.green, e.blue, e.alpha);
    if (e.alpha != 255) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::gray);
        painter.drawRect(QRect(QPoint(x, y), QPoint(x + half - 2, y + half - 2)));
        painter.drawRect(QRect(QPoint(x + half, y + half), QPoint(x + c - 2, y + c - 2)));
        painter.setBrush(Qt::white);
        painter.drawRect(QRect(QPoint(x + half, y), QPoint(x + c - 2, y + half - 2)));
        painter.drawRect(QRect(QPoint(x, y + half), QPoint(x + half - 2, y + c - 2)));
    }
    if (selected) {
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawRect(QRect(QPoint(x, y), QPoint(x + c - 2, y + c - 2)));
        painter.setPen(Qt::darkGray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(x, y), QPoint(x + c - 2, y + c - 2)));
        return;
    }
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(x, y, x + c - 1, y);
    painter.drawLine(x, y, x, y + c - 1);
    painter.setPen(Qt::white);
    painter.drawLine(x, y + c - 1, x + c - 1, y + c - 1);
    painter.drawLine(x + c - 1, y, x + c - 1, y + c - 1);
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawRect(QRect(QPoint(x + 1, y + 1), QPoint(x + c - 3, y + c - 3)));
}

void PaletteRemapWidget::paintEvent(QPaintEvent*)
{
    if (!m_palette)
        return;
    QPainter painter(this);
    for (int i = 0; i < rowCount; ++i) {
        const int at = i * m_cellSize;
        const bool selected = i == m_currentRow;
        const QPoint source = m_horizontal ? QPoint(at, 0) : QPoint(0, at);
        const QPoint target = m_horizontal ? QPoint(at, m_cellSize) : QPoint(m_cellSize, at);
        drawCell(painter, source.x(), source.y(), m_palette[m_rows[i].source], selected);
        drawCell(painter, target.x(), target.y(), m_palette[m_rows[i].target], selected);
    }
}

} // namespace KV
