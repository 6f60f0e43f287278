#pragma once

#include "kv/imageeditor/basepentool.h"
#include "kv/imageeditor/monopalette.h"

#include <QImage>

#include <memory>

namespace KV {

// Paints the selection: the left button adds pixels anywhere, the right button removes
// selected ones. Nothing is recorded for undo.
class KV_EXPORT PenSelTool : public BasePenTool
{
public:
    explicit PenSelTool(ImageCanvas* canvas);
    ~PenSelTool() override;

    void activated() override;
    void deactivated() override;
    void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                      QCursor& cursor) override;
    void draw(const QPoint& point) override;

private:
    QImage m_workMask;
    MonoPalette m_monoPalette;
    std::unique_ptr<ImagePainter> m_maskPainter;
};

} // namespace KV
