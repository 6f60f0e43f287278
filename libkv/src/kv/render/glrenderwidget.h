#pragma once

#include "kv/render/renderwidgetbase.h"

#include <QOpenGLWidget>

#include <memory>

class QOpenGLShaderProgram;

namespace KV {

class GLRenderWidgetPrivate;

// The OpenGL render target. A client set before the context exists is dropped; the owner
// installs it again on initialize().
class KV_EXPORT GLRenderWidget : public QOpenGLWidget, public RenderWidgetBase
{
    Q_OBJECT
    Q_INTERFACES(KV::RenderWidgetBase)
public:
    explicit GLRenderWidget(QWidget* parent = nullptr);
    ~GLRenderWidget() override;

    Renderer* renderer() const override;
    void setRenderer(Renderer* renderer) override;
    void setFocus() override;
    void update() override;
    GLState* glState() const override;

    // Fragment sources of the indexed and the RGBA family; null takes the built-in one.
    void setCustomPixelShader(const char* indexedSource, const char* rgbaSource);

signals:
    void initialize();
    // After the standard uniforms of a packet are set.
    void setCustomShaderUniformValues(QOpenGLShaderProgram* program);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::unique_ptr<GLRenderWidgetPrivate> d;
};

} // namespace KV
