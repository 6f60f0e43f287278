/*
 * Moves the canvas position by the pointer's travel since the press. The press stores the position
 * at that moment, and each move while pressed sets the canvas afresh from it. The cursor is a
 * closed hand during a drag and an open one otherwise.
 */
#include "canvasmovetool.h"

#include "kv/imageeditor/imagecanvas.h"

#include <QWidget>

namespace KV {

CanvasMoveTool::CanvasMoveTool(ImageCanvas* canvas) : ImageTool(canvas, new QWidget)
{
}

void CanvasMoveTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                                  QPoint canvasPoint, QCursor& cursor)
{
    ImageTool::mousePressed(modifiers, button, widgetPoint, canvasPoint, cursor);
    cursor.setShape(Qt::ClosedHandCursor);
    m_startPosition = m_canvas->position();
}

void CanvasMoveTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                                   QPoint canvasPoint, QCursor& cursor)
{
    ImageTool::mouseReleased(modifiers, button, widgetPoint, canvasPoint, cursor);
    cursor.setShape(Qt::OpenHandCursor);
}

void CanvasMoveTool::mouseMoved(Qt::KeyboardModifiers, QPoint widgetPoint, QPoint, QCursor& cursor)
{
    if (!m_pressed) {
        cursor.setShape(Qt::OpenHandCursor);
        return;
    }
    // Measured from the press, so rounding cannot build up: start (10, 20), press at (100, 100)
    // and pointer at (130, 90) give (40, 10).
    m_canvas->setPosition(m_startPosition + (widgetPoint - m_widgetPos));
    cursor.setShape(Qt::ClosedHandCursor);
}

} // namespace KV
