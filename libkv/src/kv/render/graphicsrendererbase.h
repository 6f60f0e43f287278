#pragma once

#include "kv/render/renderer.h"

namespace KV {

// A zoomable client: the operations the graphics pane calls.
class KV_EXPORT GraphicsRendererBase : public Renderer
{
public:
    virtual float zoomFactor() const = 0;
    virtual void addZoom() = 0;
    virtual void subZoom() = 0;
    virtual void zoomFit() = 0;
    virtual void zoomActual() = 0;
    virtual void centralize() = 0;
    virtual void setVisibility(bool mainCross, bool secondaryCross, bool extraCross, bool attackBoxes,
                               bool collisionBoxes, bool rulers, bool guides) = 0;

    // A left press gives the widget keyboard focus.
    void mousePressed(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
};

} // namespace KV
