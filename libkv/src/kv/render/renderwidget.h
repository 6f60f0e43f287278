/*
 * Declares a QWidget that is also a render target, so code can hold it through either base.
 */
#pragma once

#include "kv/render/renderwidgetbase.h"

#include <QWidget>

namespace KV {

// The painter render target, used while OpenGL drawing is off.
class KV_EXPORT RenderWidget : public QWidget, public RenderWidgetBase
{
    Q_OBJECT
    Q_INTERFACES(KV::RenderWidgetBase)
public:
    explicit RenderWidget(QWidget* parent = nullptr);
    ~RenderWidget() override;

    Renderer* renderer() const override;
    void setRenderer(Renderer* renderer) override;
    void setFocus() override;
    // QWidget's own update and setFocus are not virtual: a call through a QWidget pointer runs
    // Qt's version, one through RenderWidgetBase runs these.
    void update() override;
    GLState* glState() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Not owned: the destructor detaches the renderer but does not delete it.
    Renderer* m_renderer = nullptr;
};

} // namespace KV
