#pragma once

#include "kv/imageeditor/imagetool.h"

#include <QImage>

namespace KV {

// Moves the selected pixels of the active layer by dragging (one undo step per drag) or by
// the arrow keys (one per press). It lifts the layer when it is activated and when the active
// layer changes: the selected pixels float over the hole they leave, the unselected ones
// float as the fill value, and later edits are not seen until the next lift.
class KV_EXPORT SelMoveTool : public ImageTool
{
public:
    explicit SelMoveTool(ImageCanvas* canvas);

    void activated() override;
    void activeLayerChanged() override;
    bool keyPressed(Qt::KeyboardModifiers modifiers, int key) override;
    void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                      QCursor& cursor) override;
    void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                       QCursor& cursor) override;
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint widgetPoint, QPoint canvasPoint, QCursor& cursor) override;

    // Places the lifted pixels at `offset` from where they were taken.
    void moved(QPoint offset);

private:
    QPoint dragDistance(QPoint widgetPoint) const;

    QPoint m_offset;
    QImage m_holeImage;
    QImage m_floatImage;
    QImage m_savedMask;
};

} // namespace KV
