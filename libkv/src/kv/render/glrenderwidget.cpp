/*
 * Hosts a Renderer in an OpenGL widget, passing it paint, resize, keyboard and mouse events while
 * one is set. A renderer can be installed only once the context exists, so the owner waits for
 * initialize(), which is emitted when functions and shaders are ready. The widget attaches and
 * detaches the renderer but does not delete it. Shader work needs the widget's context to be
 * current.
 */
#include "glrenderwidget.h"

#include "kv/render/glstate.h"
#include "kv/render/renderer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QWheelEvent>

namespace KV {

class GLRenderWidgetPrivate
{
public:
    Renderer* renderer = nullptr;
    // The context's functions; null until the context is initialised.
    QOpenGLFunctions* functions = nullptr;
    GLState state;
};

GLRenderWidget::GLRenderWidget(QWidget* parent) : QOpenGLWidget(parent), d(new GLRenderWidgetPrivate)
{
    setAutoFillBackground(false);
    setMouseTracking(true);
}

GLRenderWidget::~GLRenderWidget()
{
    // Detached first, while the widget and its context still exist.
    if (d->renderer)
        d->renderer->detach();
    // There is no context if the widget was never initialised, and then no shaders to destroy
    // either.
    if (context()) {
        makeCurrent();
        d->state.destroyShaders();
        doneCurrent();
    }
}

Renderer* GLRenderWidget::renderer() const
{
    return d->renderer;
}

void GLRenderWidget::setRenderer(Renderer* renderer)
{
    if (d->renderer)
        d->renderer->detach();
    // Without a context the owner installs the client again on initialize().
    d->renderer = context() ? renderer : nullptr;
    if (!d->renderer)
        return;
    makeCurrent();
    d->renderer->attach(this, true);
    // Sent by hand because resizeGL runs only at initialisation and on a later resize.
    d->renderer->sizeChanged(width(), height());
}

void GLRenderWidget::setFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
}

void GLRenderWidget::update()
{
    QOpenGLWidget::update();
}

GLState* GLRenderWidget::glState() const
{
    return &d->state;
}

void GLRenderWidget::setCustomPixelShader(const char* indexedSource, const char* rgbaSource)
{
    // During initializeGL the context is already current and must stay so, hence it is released
    // only if it was acquired here.
    const bool wasCurrent = QOpenGLContext::currentContext() == context();
    if (!wasCurrent)
        makeCurrent();
    d->state.setupShaders(indexedSource, rgbaSource);
    if (!wasCurrent)
        doneCurrent();
}

void GLRenderWidget::initializeGL()
{
    d->functions = context()->functions();
    // The order matters: the state takes the functions, then the shaders are created and set up.
    // The signal goes last so that a slot can call setRenderer at once.
    GLState::initializeState(d->functions);
    d->state.createShaders();
    setCustomPixelShader(nullptr, nullptr);
    emit initialize();
}

void GLRenderWidget::resizeGL(int w, int h)
{
    if (d->renderer)
        d->renderer->sizeChanged(w, h);
    d->state.setProjections(w, h);
}

void GLRenderWidget::paintGL()
{
    if (!d->functions)
        return;
    // The alpha is fixed at 1, whatever the renderer's colour says. Without a renderer the frame
    // is only cleared.
    if (d->renderer) {
        const QColor clear = d->renderer->clearColor();
        d->functions->glClearColor(GLfloat(clear.redF()), GLfloat(clear.greenF()), GLfloat(clear.blueF()), 1.0f);
    }
    d->functions->glClear(GL_COLOR_BUFFER_BIT);
    if (!d->renderer)
        return;
    // While the widget is grabbed, a painter on the widget itself is redirected away from
    // the framebuffer that the grab then returns; a device on the bound framebuffer is not.
    const qreal ratio = devicePixelRatioF();
    // The device is sized in physical pixels: a 200 by 100 widget at ratio 2 gets 400 by 200.
    // Setting the ratio lets the renderer keep drawing in widget coordinates.
    QOpenGLPaintDevice device(size() * ratio);
    device.setDevicePixelRatio(ratio);
    QPainter painter(&device);
    d->renderer->render(painter);
}

void GLRenderWidget::keyPressEvent(QKeyEvent* event)
{
    QOpenGLWidget::keyPressEvent(event);
    if (d->renderer)
        d->renderer->keyPressed(event->key(), event->modifiers(), event->isAutoRepeat());
}

void GLRenderWidget::keyReleaseEvent(QKeyEvent* event)
{
    QOpenGLWidget::keyReleaseEvent(event);
    // Releases generated by auto-repeat are dropped, while presses are passed on with their repeat
    // flag. A held key thus gives many presses but one release, and its text once.
    if (!d->renderer || event->isAutoRepeat())
        return;
    d->renderer->keyReleased(event->key(), event->modifiers());
    if (!event->text().isEmpty())
        d->renderer->keyString(event->text(), event->key());
}

void GLRenderWidget::mousePressEvent(QMouseEvent* event)
{
    QOpenGLWidget::mousePressEvent(event);
    if (d->renderer)
        d->renderer->mousePressed(event->localPos().toPoint(), event->button(), event->modifiers());
    // Clicking takes the keyboard focus, so that later key events arrive here.
    setFocus();
}

void GLRenderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QOpenGLWidget::mouseReleaseEvent(event);
    if (d->renderer)
        d->renderer->mouseReleased(event->localPos().toPoint(), event->button(), event->modifiers());
}

void GLRenderWidget::mouseMoveEvent(QMouseEvent* event)
{
    QOpenGLWidget::mouseMoveEvent(event);
    if (d->renderer)
        d->renderer->mouseMoved(event->localPos().toPoint(), event->modifiers());
}

void GLRenderWidget::wheelEvent(QWheelEvent* event)
{
    QOpenGLWidget::wheelEvent(event);
    // Only vertical scrolling is passed on, in Qt's eighths of a degree; a usual wheel notch is
    // 120.
    if (d->renderer)
        d->renderer->mouseWheel(event->angleDelta().y());
}

} // namespace KV
