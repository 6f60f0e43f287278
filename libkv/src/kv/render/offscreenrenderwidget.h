#pragma once

#include "kv/render/renderwidgetbase.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace KV {

class OffScreenRenderWidgetPrivate;

// An invisible render target of a fixed size: a framebuffer with a context of its own in
// OpenGL mode, else an image painted with QPainter. When no context can be made it falls
// back to painter mode.
class KV_EXPORT OffScreenRenderWidget : public RenderWidgetBase
{
public:
    // Attempts at making the context, 10 ms apart, before painter mode is taken.
    static constexpr int ContextAttempts = 50;

    OffScreenRenderWidget(bool openGL, QSize size);
    ~OffScreenRenderWidget() override;
    OffScreenRenderWidget(const OffScreenRenderWidget&) = delete;
    OffScreenRenderWidget& operator=(const OffScreenRenderWidget&) = delete;

    Renderer* renderer() const override;
    void setRenderer(Renderer* renderer) override;
    // Nothing to focus.
    void setFocus() override;
    // Renders the client once.
    void update() override;
    GLState* glState() const override;

    // The target draws through OpenGL (false also after a failed context creation).
    bool isOpenGL() const;
    // The last rendered picture.
    QImage output() const;

private:
    std::unique_ptr<OffScreenRenderWidgetPrivate> d;
};

} // namespace KV
