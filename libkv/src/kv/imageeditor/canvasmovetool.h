/*
 * Declares a drag tool that works purely in widget coordinates and keeps one value of its own
 * between press and moves.
 */
#pragma once

#include "kv/imageeditor/imagetool.h"

namespace KV {

// Drags the canvas in the view; nothing is recorded for undo.
class KV_EXPORT CanvasMoveTool : public ImageTool
{
public:
    explicit CanvasMoveTool(ImageCanvas* canvas);

    void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                      QCursor& cursor) override;
    void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                       QCursor& cursor) override;
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint widgetPoint, QPoint canvasPoint, QCursor& cursor) override;

private:
    // The canvas position at the last press; mouseMoved reads it only while the button is down.
    QPoint m_startPosition;
};

} // namespace KV
