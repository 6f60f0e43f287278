#pragma once

#include "kv/imageeditor/basepentool.h"

namespace KV {

// Paints the foreground (left button) or background colour; Shift-click goes on with a
// straight line from the end of the previous stroke.
class KV_EXPORT PenTool : public BasePenTool
{
public:
    explicit PenTool(ImageCanvas* canvas) : BasePenTool(canvas, true) {}

    void doDraw(const QPoint& point, ImagePainter* painter) override;

private:
    QPoint m_lineStart;
};

} // namespace KV
