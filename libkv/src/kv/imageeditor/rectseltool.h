/*
 * Turns a mouse drag into the canvas selection, with the size of the drag carried from one mouse
 * event to the next.
 */
#pragma once

#include "kv/imageeditor/imagetool.h"

namespace KV {

// Selects the dragged rectangle; a click selects everything.
class KV_EXPORT RectSelTool : public ImageTool
{
public:
    explicit RectSelTool(ImageCanvas* canvas);

    void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                      QCursor& cursor) override;
    void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                       QCursor& cursor) override;
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint widgetPoint, QPoint canvasPoint, QCursor& cursor) override;
    void renderCursor(QPainter& painter, QPoint point, double zoom) override;

private:
    // Distance from the press point to the last move, in canvas pixels; negative when dragging
    // left or up, zero again after release.
    QPoint m_dragSize;
};

} // namespace KV
