/*
 * Hosts one renderer inside a plain QWidget and links the two. Paint events reach the renderer
 * through a QPainter, while sizes, keys, mouse moves and wheel turns are handed on after the
 * QWidget base has had them. Each handler checks for a missing renderer, so the widget also works
 * empty. The old renderer is detached before its pointer is replaced or the widget goes away.
 */
#include "renderwidget.h"

#include "kv/render/renderer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace KV {

RenderWidget::RenderWidget(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    // Without tracking, Qt sends move events only while a button is held, and the renderer would
    // miss plain hovering.
    setMouseTracking(true);
}

RenderWidget::~RenderWidget()
{
    if (m_renderer)
        m_renderer->detach();
}

Renderer* RenderWidget::renderer() const
{
    return m_renderer;
}

void RenderWidget::setRenderer(Renderer* renderer)
{
    if (m_renderer)
        m_renderer->detach();
    m_renderer = renderer;
    if (!m_renderer)
        return;
    m_renderer->attach(this, false);
    // The new renderer has missed all earlier resize events, so it is told the present size at
    // once.
    m_renderer->sizeChanged(width(), height());
}

void RenderWidget::setFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
}

void RenderWidget::update()
{
    // Only schedules a paint event, so calls made before the event loop runs again end in one
    // render. The qualified name keeps this method from calling itself.
    QWidget::update();
}

GLState* RenderWidget::glState() const
{
    return nullptr;
}

void RenderWidget::paintEvent(QPaintEvent*)
{
    if (!m_renderer)
        return;
    QPainter painter(this);
    m_renderer->render(painter);
}

void RenderWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_renderer)
        m_renderer->sizeChanged(width(), height());
}

void RenderWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    if (m_renderer)
        m_renderer->keyPressed(event->key(), event->modifiers(), event->isAutoRepeat());
}

void RenderWidget::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
    // A held key's repeats come as release-press pairs: only the last release is real.
    if (!m_renderer || event->isAutoRepeat())
        return;
    m_renderer->keyReleased(event->key(), event->modifiers());
    // A held key gives its text once, since repeats have returned above. Keys without text, such
    // as Shift, send no string.
    if (!event->text().isEmpty())
        m_renderer->keyString(event->text(), event->key());
}

void RenderWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (m_renderer)
        m_renderer->mousePressed(event->localPos().toPoint(), event->button(), event->modifiers());
}

void RenderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_renderer)
        m_renderer->mouseReleased(event->localPos().toPoint(), event->button(), event->modifiers());
}

void RenderWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (m_renderer)
        m_renderer->mouseMoved(event->localPos().toPoint(), event->modifiers());
}

void RenderWidget::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    // Qt counts in eighths of a degree: a usual wheel notch is 120, and a purely sideways scroll
    // passes 0.
    if (m_renderer)
        m_renderer->mouseWheel(event->angleDelta().y());
}

} // namespace KV
