#include "offscreenrenderwidget.h"

#include "kv/render/glrenderwidget_p.h"
#include "kv/render/renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QThread>

namespace KV {

class OffScreenRenderWidgetPrivate
{
public:
    // OpenGL mode holds the client in `gl`, painter mode in `renderer`.
    GLRenderWidgetPrivate* gl = nullptr;
    Renderer* renderer = nullptr;
    QSize size;
    QImage image;
    QOffscreenSurface* surface = nullptr;
    QOpenGLContext* context = nullptr;
    QOpenGLPaintDevice* device = nullptr;
    // Marks OpenGL mode.
    QOpenGLFramebufferObject* fbo = nullptr;

    bool createContext();
    void setupGL();
    bool bind();
    Renderer*& client() { return gl ? gl->renderer : renderer; }
};

bool OffScreenRenderWidgetPrivate::createContext()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    format.setSwapInterval(0);
    format.setVersion(2, 0);
    format.setSamples(0);
    context = new QOpenGLContext;
    context->setFormat(format);
    context->setShareContext(QOpenGLContext::globalShareContext());
    if (QOpenGLContext::globalShareContext())
        context->setScreen(QOpenGLContext::globalShareContext()->screen());
    bool created = false;
    for (int attempt = 0; attempt < OffScreenRenderWidget::ContextAttempts && !(created = context->create());
         ++attempt)
        QThread::msleep(10);
    if (created) {
        surface = new QOffscreenSurface(context->screen());
        surface->setFormat(context->format());
        surface->create();
        if (context->makeCurrent(surface))
            return true;
    }
    qWarning("No OpenGL context for an off-screen target; it paints without OpenGL.");
    delete context;
    context = nullptr;
    delete surface;
    surface = nullptr;
    return false;
}

void OffScreenRenderWidgetPrivate::setupGL()
{
    gl = new GLRenderWidgetPrivate;
    QOpenGLFunctions* functions = context->functions();
    GLRenderWidgetPrivate::initializeState(functions);
    functions->glViewport(0, 0, size.width(), size.height());
    device = new QOpenGLPaintDevice(size);
    gl->setProjections(size.width(), size.height());
    gl->createShaders();
    gl->setupShaders(nullptr, nullptr);
    fbo = new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGB);
}

bool OffScreenRenderWidgetPrivate::bind()
{
    return context->makeCurrent(surface) && fbo->bind();
}

OffScreenRenderWidget::OffScreenRenderWidget(bool openGL, QSize size) : d(new OffScreenRenderWidgetPrivate)
{
    d->size = size;
    d->image = QImage(size, QImage::Format_RGBX8888);
    if (openGL && !size.isEmpty() && d->createContext())
        d->setupGL();
}

OffScreenRenderWidget::~OffScreenRenderWidget()
{
    if (Renderer* client = d->client())
        client->detach();
    if (d->fbo) {
        d->context->makeCurrent(d->surface);
        d->gl->destroyShaders();
        delete d->fbo;
        delete d->device;
        d->context->doneCurrent();
        delete d->context;
        delete d->gl;
        delete d->surface;
    }
    delete d;
}

Renderer* OffScreenRenderWidget::renderer() const
{
    return d->client();
}

void OffScreenRenderWidget::setRenderer(Renderer* renderer)
{
    Renderer*& client = d->client();
    if (client)
        client->detach();
    client = renderer;
    if (!renderer)
        return;
    if (d->fbo)
        d->context->makeCurrent(d->surface);
    renderer->attach(this, d->fbo != nullptr);
    renderer->sizeChanged(d->size.width(), d->size.height());
}

void OffScreenRenderWidget::setFocus()
{
}

void OffScreenRenderWidget::update()
{
    Renderer* client = d->client();
    if (!d->fbo) {
        if (!client || d->image.isNull())
            return;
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
    QPainter painter(d->device);
    client->render(painter);
}

GLRenderWidgetPrivate* OffScreenRenderWidget::glState() const
{
    return d->gl;
}

bool OffScreenRenderWidget::isOpenGL() const
{
    return d->fbo != nullptr;
}

QImage OffScreenRenderWidget::output() const
{
    if (d->fbo && d->bind())
        d->image = d->fbo->toImage();
    return d->image;
}

} // namespace KV
