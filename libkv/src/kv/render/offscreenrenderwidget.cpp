/*
 * Renders one client into a picture without a window. The constructor settles the mode for good:
 * if a context can be made, setupGL() builds the framebuffer and its helpers, otherwise only the
 * image is used. Everything later tests the framebuffer pointer to tell the modes apart.
 * setRenderer() attaches the client and reports the size, update() draws it, and output() reads
 * the result back. In OpenGL mode the context has to be current before any GL work, so the methods
 * make it current themselves.
 */
#include "offscreenrenderwidget.h"

#include "kv/render/glstate.h"
#include "kv/render/renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QThread>

#include <memory>

namespace KV {

class OffScreenRenderWidgetPrivate
{
public:
    Renderer* renderer = nullptr;
    QSize size;
    QImage image;
    // The GL objects of OpenGL mode; released in the target's destructor, in their order
    // and with the context current.
    std::unique_ptr<GLState> gl;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOpenGLPaintDevice> device;
    // Marks OpenGL mode.
    std::unique_ptr<QOpenGLFramebufferObject> fbo;

    bool createContext();
    void setupGL();
    bool bind();
};

// Returns true with the context current, which setupGL() relies on. On failure both pointers are
// cleared again, and the caller stays in painter mode.
bool OffScreenRenderWidgetPrivate::createContext()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    format.setSwapInterval(0);
    format.setVersion(2, 0);
    format.setSamples(0);
    context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    context->setShareContext(QOpenGLContext::globalShareContext());
    if (QOpenGLContext::globalShareContext())
        context->setScreen(QOpenGLContext::globalShareContext()->screen());
    bool created = false;
    // Each failed attempt sleeps 10 ms on the calling thread, so 50 failures block it for about
    // half a second.
    for (int attempt = 0; attempt < OffScreenRenderWidget::ContextAttempts && !(created = context->create());
         ++attempt)
        QThread::msleep(10);
    if (created) {
        surface = std::make_unique<QOffscreenSurface>(context->screen());
        surface->setFormat(context->format());
        surface->create();
        if (context->makeCurrent(surface.get()))
            return true;
    }
    qWarning("No OpenGL context for an off-screen target; it paints without OpenGL.");
    context.reset();
    surface.reset();
    return false;
}

void OffScreenRenderWidgetPrivate::setupGL()
{
    gl = std::make_unique<GLState>();
    QOpenGLFunctions* functions = context->functions();
    GLState::initializeState(functions);
    // The size never changes after construction, so the viewport and projections are set just once
    // here.
    functions->glViewport(0, 0, size.width(), size.height());
    device = std::make_unique<QOpenGLPaintDevice>(size);
    gl->setProjections(size.width(), size.height());
    gl->createShaders();
    gl->setupShaders(nullptr, nullptr);
    fbo = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil,
                                                     GL_TEXTURE_2D, GL_RGB);
}

// The context must be current before the framebuffer can be bound; if it can't be, the bind is not
// tried.
bool OffScreenRenderWidgetPrivate::bind()
{
    return context->makeCurrent(surface.get()) && fbo->bind();
}

OffScreenRenderWidget::OffScreenRenderWidget(bool openGL, QSize size) : d(new OffScreenRenderWidgetPrivate)
{
    d->size = size;
    d->image = QImage(size, QImage::Format_RGB32);
    if (openGL && !size.isEmpty() && d->createContext())
        d->setupGL();
}

OffScreenRenderWidget::~OffScreenRenderWidget()
{
    // The client forgets this target first, so that its own destructor does not call back into a
    // deleted object.
    if (d->renderer)
        d->renderer->detach();
    if (d->fbo) {
        // Deleting the shaders and the framebuffer needs their context current. The context then
        // goes before the surface it was current on.
        d->context->makeCurrent(d->surface.get());
        d->gl->destroyShaders();
        d->fbo.reset();
        d->device.reset();
        d->context->doneCurrent();
        d->context.reset();
        d->gl.reset();
        d->surface.reset();
    }
}

Renderer* OffScreenRenderWidget::renderer() const
{
    return d->renderer;
}

void OffScreenRenderWidget::setRenderer(Renderer* renderer)
{
    // The old client is detached before the new one is stored. Setting the same client again
    // therefore works as a fresh attach.
    if (d->renderer)
        d->renderer->detach();
    d->renderer = renderer;
    if (!renderer)
        return;
    // attach() resolves the GL functions, which needs a current context.
    if (d->fbo)
        d->context->makeCurrent(d->surface.get());
    renderer->attach(this, d->fbo != nullptr);
    renderer->sizeChanged(d->size.width(), d->size.height());
}

void OffScreenRenderWidget::setFocus()
{
}

void OffScreenRenderWidget::update()
{
    Renderer* client = d->renderer;
    if (!d->fbo) {
        if (!client || d->image.isNull())
            return;
        // Painter mode without a client leaves the image as it was, while OpenGL mode below still
        // clears the framebuffer with the clear colour last set.
        QPainter painter(&d->image);
        painter.fillRect(d->image.rect(), client->clearColor());
        client->render(painter);
        return;
    }
    if (!d->bind())
        return;
    QOpenGLFunctions* functions = d->context->functions();
    if (client) {
        const QColor clear = client->clearColor();
        functions->glClearColor(GLfloat(clear.redF()), GLfloat(clear.greenF()), GLfloat(clear.blueF()), 1.0f);
    }
    functions->glClear(GL_COLOR_BUFFER_BIT);
    if (!client)
        return;
    // The paint device has no framebuffer of its own; the painter draws into the one bind() has
    // just bound.
    QPainter painter(d->device.get());
    client->render(painter);
}

GLState* OffScreenRenderWidget::glState() const
{
    return d->gl.get();
}

bool OffScreenRenderWidget::isOpenGL() const
{
    return d->fbo != nullptr;
}

QImage OffScreenRenderWidget::output() const
{
    // Reads the framebuffer back on each call and keeps the copy, so if binding fails the previous
    // image is returned. In painter mode the image is already the picture.
    if (d->fbo && d->bind())
        d->image = d->fbo->toImage();
    return d->image;
}

} // namespace KV
