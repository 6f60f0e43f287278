/*
 * Tracks a drag from press to release and sets the canvas selection at the end. The base class
 * keeps the press point and the pressed state, moves keep m_dragSize current, and renderCursor()
 * draws the frame from it until the release.
 */
#include "rectseltool.h"

#include "kv/imageeditor/imagecanvas.h"

#include <QPainter>
#include <QWidget>

namespace KV {

RectSelTool::RectSelTool(ImageCanvas* canvas) : ImageTool(canvas, new QWidget)
{
}

void RectSelTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                               QPoint canvasPoint, QCursor& cursor)
{
    ImageTool::mousePressed(modifiers, button, widgetPoint, canvasPoint, cursor);
    m_dragSize = QPoint();
    cursor.setShape(Qt::BlankCursor);
}

void RectSelTool::mouseMoved(Qt::KeyboardModifiers, QPoint, QPoint canvasPoint, QCursor& cursor)
{
    // Measured in canvas pixels, so a movement within one pixel stays zero and still counts as a
    // click, as does a drag that returns to its start.
    m_dragSize = canvasPoint - m_canvasPos;
    cursor.setShape(Qt::BlankCursor);
}

void RectSelTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                                QPoint canvasPoint, QCursor& cursor)
{
    ImageTool::mouseReleased(modifiers, button, widgetPoint, canvasPoint, cursor);
    // The release point is exclusive: pressing at (2, 2) and releasing at (10, 10) selects 2 to 9
    // on both axes, 8 by 8 pixels.
    if (m_dragSize != QPoint())
        m_canvas->selection().fromRect(QRect(m_canvasPos, canvasPoint - QPoint(1, 1)).normalized());
    else
        m_canvas->selection().fromRect(QRect(QPoint(), m_canvas->size()));
    m_dragSize = QPoint();
    emit layerChanged();
}

void RectSelTool::renderCursor(QPainter& painter, QPoint point, double zoom)
{
    if (!m_pressed) {
        drawCross(painter, point, zoom);
        return;
    }
    // Walks back from the cursor to the press point in widget pixels: at zoom 4, a drag of (10, 5)
    // puts the corner 40 left of and 20 above it.
    const QPoint corner = point - QPoint(qRound(m_dragSize.x() * zoom), qRound(m_dragSize.y() * zoom));
    const QRect rect = QRect(corner, point).normalized();
    setColor(painter, Qt::white);
    drawPlainRect(painter, rect);
    setColor(painter, Qt::black);
    drawPlainRect(painter, rect.adjusted(-1, -1, 1, 1));
}

} // namespace KV
