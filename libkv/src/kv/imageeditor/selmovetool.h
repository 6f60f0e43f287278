#pragma once

#include "kv/imageeditor/imagetool.h"

#include <QImage>

namespace KV {

// Moves the selected pixels of the active layer by dragging (one undo step per drag) or by
// the arrow keys (one per press). The images it moves are taken again whenever the layer,
// its pixels or the selection changed since it last took or moved them. Only selected
// pixels move: the rest of the layer stays as it is.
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
    void capture();
    void captureIfStale();
    void remember();
    QPoint dragDistance(QPoint widgetPoint) const;

    QPoint m_offset;
    QImage m_holeImage;
    QImage m_floatImage;
    QImage m_savedMask;
    // What the tool last took or left, to see other changes.
    const void* m_layer = nullptr;
    qint64 m_imageKey = 0;
    qint64 m_maskKey = 0;
};

} // namespace KV
