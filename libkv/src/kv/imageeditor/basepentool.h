#pragma once

#include "kv/imageeditor/imagetool.h"

class QSlider;

namespace KV {

class ImagePainter;

// A stroke tool: a press starts a stroke (one undo step when it records one) and every
// move draws on to the new point with the slider's width.
class KV_EXPORT BasePenTool : public ImageTool
{
public:
    // The slider is the options widget unless a container is given for it.
    BasePenTool(ImageCanvas* canvas, bool recordsUndo, QWidget* container = nullptr);

    bool keyPressed(Qt::KeyboardModifiers modifiers, int key) override;
    void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                      QCursor& cursor) override;
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint widgetPoint, QPoint canvasPoint, QCursor& cursor) override;
    void renderCursor(QPainter& painter, QPoint point, double zoom) override;

    virtual void draw(const QPoint& point);
    virtual void doDraw(const QPoint& point, ImagePainter* painter);

    QSlider* widthSlider() const { return m_widthSlider; }

protected:
    // A stamp at the stroke's start, else a line on from the last point.
    void stamp(const QPoint& point, ImagePainter* painter) const;

    QSlider* m_widthSlider;
    bool m_recordsUndo;
    bool m_leftButton = true;
    bool m_shiftHeld = false;
};

} // namespace KV
