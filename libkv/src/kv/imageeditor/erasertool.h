#pragma once

#include "kv/imageeditor/basepentool.h"

namespace KV {

// Paints the background colour; with the right button only over foreground pixels.
class KV_EXPORT EraserTool : public BasePenTool
{
public:
    explicit EraserTool(ImageCanvas* canvas) : BasePenTool(canvas, true) {}

    void doDraw(const QPoint& point, ImagePainter* painter) override;
};

} // namespace KV
