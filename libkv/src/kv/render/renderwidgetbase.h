#pragma once

#include "kv/kvglobal.h"

#include <QtPlugin>

namespace KV {

class GLState;
class Renderer;

// A render target: hosts one client at a time and forwards its input to it.
class KV_EXPORT RenderWidgetBase
{
public:
    virtual ~RenderWidgetBase();
    virtual Renderer* renderer() const = 0;
    // Null detaches. A client attached elsewhere leaves its old target.
    virtual void setRenderer(Renderer* renderer) = 0;
    virtual void setFocus() = 0;
    // Repaints (the off-screen target renders at once).
    virtual void update() = 0;
    // The GL drawing state; null for painter targets.
    virtual GLState* glState() const = 0;
};

} // namespace KV

Q_DECLARE_INTERFACE(KV::RenderWidgetBase, "RenderWidgetBase")
