/*
 * Turns images, palettes and raw pixel blocks into GL textures and keeps the process-wide OpenGL
 * switch. An image passes through dataFromImage, which packs and pads its rows, and then fromData,
 * which uploads them through the calling thread's QLocalGL and notes the sizes. Uploads and
 * deletions run between beginContext and endContext, so the caller's own context is current again
 * afterwards. Live textures stand in a list guarded by a mutex, which lets the switch release
 * their GL objects.
 */
#include "texture.h"

#include "kv/core/rgba.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <QThreadStorage>
#include <QVector>

#include <atomic>
#include <cstring>

namespace {

// Textures enter at the end of their constructor and leave in their destructor. The list does not
// own them, and s_mutex must be held to touch it.
QVector<KV::Texture*> s_textures;
QMutex s_mutex;
bool s_active = false;
std::atomic<bool> s_hasNPOT{false};
// False while OpenGL is on but no context has told whether it has NPOT textures: making one
// costs tens of milliseconds, so switching OpenGL on leaves that to the first texture.
std::atomic<bool> s_npotSettled{true};
bool s_guiContextMade = false;
QMutex s_settleMutex;

bool onGuiThread()
{
    // Without an application object no thread counts as the GUI thread.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The GUI thread's hidden context answers; a worker that comes first asks a context of its
// own, which it drops again.
void settleNPOT()
{
    if (s_npotSettled)
        return;
    QMutexLocker lock(&s_settleMutex);
    // Checked again under the lock: another thread may have found the answer while this one
    // waited.
    if (s_npotSettled)
        return;
    if (onGuiThread()) {
        // Called for its side effect: the QLocalGL constructor sets both NPOT flags. It does not
        // take s_settleMutex, so it can run under this lock.
        KV::localGL();
        return;
    }
    const QLocalGL probe;
    // Without any context textures stay padded, which every OpenGL draws.
    s_npotSettled = true;
}

// Copies the highest set bit into all lower ones, then adds one. 100 becomes 99, then 127, then
// 128. The first decrement keeps exact powers: 64 becomes 63 and returns to 64. Zero wraps round
// and gives 0.
unsigned nextPowerOfTwo(unsigned value)
{
    --value;
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    return value + 1;
}

// A 16-bit image is stored with 3 bytes a pixel. The limits must agree with typeOfDepth and with
// the format chosen in textureFromData, or the upload would misread the rows.
int storedBytes(unsigned bitsPerPixel)
{
    return bitsPerPixel <= 8 ? 1 : bitsPerPixel <= 24 ? 3 : 4;
}

KV::Texture::Type typeOfDepth(unsigned bitsPerPixel)
{
    return bitsPerPixel <= 8 ? KV::Texture::Luminance : bitsPerPixel <= 24 ? KV::Texture::RGB : KV::Texture::RGBA;
}

} // namespace

namespace KV {

QLocalGL* localGL()
{
    static QThreadStorage<QLocalGL*> storage;
    // The storage owns the object and deletes it when its thread ends.
    if (!storage.hasLocalData())
        storage.setLocalData(new QLocalGL);
    return storage.localData();
}

Texture::Texture()
{
    registerThis();
}

Texture::Texture(const QImage& image)
{
    fromImage(image);
    registerThis();
}

Texture::Texture(const KV::RGBA* colors)
{
    m_type = Palette;
    fromPalette(colors);
    registerThis();
}

Texture::Texture(const ImageData& data)
{
    m_type = typeOfDepth(data.bitsPerPixel);
    fromData(data);
    registerThis();
}

Texture::~Texture()
{
    // The thread that destroys a texture need not be the one that uploaded it: the name is deleted
    // through this thread's context, which shares objects with the others.
    if (m_textureId)
        localGL()->resetTexture(&m_textureId);
    QMutexLocker lock(&s_mutex);
    s_textures.removeAll(this);
}

void Texture::registerThis()
{
    QMutexLocker lock(&s_mutex);
    s_textures.append(this);
}

void Texture::takeSizes(const ImageData& data)
{
    m_imageSize = data.imageSize;
    const QSize texture = data.textureSize;
    // The part of the texture that the image fills: 100 x 30 pixels padded to 128 x 32 give
    // (0.78125, 0.9375). A null image gives 0 instead of a division by zero.
    m_texCoordScale = QPointF(texture.width() ? double(float(data.imageSize.width()) / float(texture.width())) : 0.0,
                              texture.height() ? double(float(data.imageSize.height()) / float(texture.height())) : 0.0);
    m_type = typeOfDepth(data.bitsPerPixel);
}

void Texture::fromImage(const QImage& image)
{
    ImageData data;
    dataFromImage(image, data);
    fromData(data);
}

// The array must hold 256 colours of four bytes each, since the upload reads 1024 bytes from it.
void Texture::fromPalette(const KV::RGBA* colors)
{
    // No hidden context is made while OpenGL is off.
    if (s_active)
        localGL()->textureFromPalette(colors, &m_textureId);
    m_texCoordScale = QPointF(1, 1);
    m_imageSize = QSize(256, 1);
    m_type = Palette;
}

QPointF Texture::fromData(const ImageData& data)
{
    if (s_active)
        localGL()->textureFromData(&data, &m_textureId);
    takeSizes(data);
    return m_texCoordScale;
}

void Texture::dataFromImage(const QImage& source, ImageData& data)
{
    // Rows of fewer than 8 bits a pixel (a two-colour GIF) hold less than a byte a pixel:
    // their indexes are spread to a byte each first.
    const QImage image = source.depth() < 8 && !source.isNull() ? source.convertToFormat(QImage::Format_Indexed8) : source;
    data.bitsPerPixel = unsigned(image.depth());
    data.imageSize = data.textureSize = image.size();
    if (image.isNull()) {
        data.pixels.clear();
        return;
    }
    // Must come before s_hasNPOT is read, which means nothing until a context has answered.
    settleNPOT();
    if (!s_hasNPOT)
        data.textureSize = QSize(int(nextPowerOfTwo(unsigned(image.width()))),
                                 int(nextPowerOfTwo(unsigned(image.height()))));
    const int bytes = storedBytes(data.bitsPerPixel);
    // Rows are as wide as the padded texture and have no filler bytes: 100 pixels of 24 bits,
    // padded to 128, take 384 bytes.
    const int stride = data.textureSize.width() * bytes;
    data.pixels.resize(stride * data.textureSize.height());
    char* out = data.pixels.data();
    const int width = image.width();
    if (bytes == 1) {
        // Bytes are copied as they are, so an indexed image keeps its palette indexes and its
        // colour table is left behind.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(out + y * stride, image.constScanLine(y), size_t(width));
    } else if (bytes == 3) {
        const QImage rgb = image.depth() == 24 ? image : image.convertToFormat(QImage::Format_RGB888);
        // Copied row by row because QImage aligns its lines to 4 bytes: 5 pixels of 24 bits use 15
        // bytes of a 16-byte line.
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(out + y * stride, rgb.constScanLine(y), size_t(width) * 3);
    } else {
        // The loop below reads QRgb values and multiplies by alpha itself, so a premultiplied
        // image is first converted back and is not multiplied twice.
        const QImage argb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
                                ? image
                                : image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y) {
            const auto* pixel = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            auto* to = reinterpret_cast<uchar*>(out + y * stride);
            for (int x = 0; x < width; ++x) {
                const unsigned a = unsigned(qAlpha(pixel[x]));
                // Premultiplies with integer division: red 200 at alpha 128 gives 25600 / 255 =
                // 100. Writing single bytes keeps the R, G, B, A order on any byte order.
                to[4 * x] = uchar(unsigned(qRed(pixel[x])) * a / 255);
                to[4 * x + 1] = uchar(unsigned(qGreen(pixel[x])) * a / 255);
                to[4 * x + 2] = uchar(unsigned(qBlue(pixel[x])) * a / 255);
                to[4 * x + 3] = uchar(a);
            }
        }
    }
}

void Texture::reset()
{
    if (m_textureId)
        localGL()->resetTexture(&m_textureId);
}

void Texture::swap(Texture& other)
{
    std::swap(m_textureId, other.m_textureId);
}

void Texture::setOpenGLEnabled(bool enabled)
{
    if (!enabled) {
        if (s_active) {
            // Held for the whole loop, so nothing called inside may create or destroy a Texture:
            // the mutex is not recursive.
            QMutexLocker lock(&s_mutex);
            for (Texture* texture : qAsConst(s_textures))
                if (texture->m_textureId)
                    localGL()->resetTexture(&texture->m_textureId);
        }
        s_active = false;
        // Without OpenGL image data is never padded.
        s_hasNPOT = true;
        s_npotSettled = true;
        return;
    }
    s_active = true;
    if (!s_guiContextMade)
        s_npotSettled = false;
}

bool Texture::isOpenGLEnabled()
{
    return s_active;
}

bool Texture::hasNPOT()
{
    settleNPOT();
    return s_hasNPOT;
}

} // namespace KV

QLocalGL::QLocalGL()
{
    const bool guiThread = onGuiThread();
    if (guiThread)
        s_guiContextMade = true;
    // The thread's own context stays current: its first texture may be made mid-frame.
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    keepFrame(previous);
    m_surface = createSurface();
    auto* context = new QOpenGLContext;
    // Format and share context take effect only in create(), so both are set before it.
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->setShareContext(QOpenGLContext::globalShareContext());
    bool created = false;
    // A thread that gets no context sleeps about half a second in all: 50 attempts of 10 ms. A
    // success ends the loop without a sleep.
    for (int attempt = 0; attempt < ContextAttempts && !(created = context->create()); ++attempt)
        QThread::msleep(10);
    if (!created || !context->makeCurrent(m_surface)) {
        // No usable OpenGL on this thread: its uploads are skipped, and without a context on
        // the GUI thread the whole program draws with the painter.
        delete context;
        if (previous && QOpenGLContext::currentContext() != previous)
            previous->makeCurrent(previous->surface());
        qWarning("No OpenGL context could be made; textures are drawn without OpenGL.");
        if (guiThread) {
            s_active = false;
            s_hasNPOT = true;
            s_npotSettled = true;
        }
        return;
    }
    m_context = context;
    // A worker's context answers only while the question is open; the GUI thread's answer replaces
    // an earlier one.
    if (guiThread || !s_npotSettled) {
        s_hasNPOT = m_context->functions()->hasOpenGLFeature(QOpenGLFunctions::NPOTTextures);
        s_npotSettled = true;
    }
    endContext(previous);
}

QLocalGL::~QLocalGL()
{
    // The context goes first, as it may still be current on the surface.
    delete m_context;
    delete m_surface;
}

QOffscreenSurface* QLocalGL::createSurface()
{
    auto* surface = new QOffscreenSurface;
    surface->setFormat(QSurfaceFormat::defaultFormat());
    surface->create();
    return surface;
}

void QLocalGL::keepFrame(QOpenGLContext* previous)
{
    if (!previous || previous == m_context)
        return;
    previous->functions()->glGetIntegerv(GL_VIEWPORT, m_previousViewport);
    previous->functions()->glGetIntegerv(GL_SCISSOR_BOX, m_previousScissor);
}

// Needs m_context, which the callers check. Pairs may be nested: the inner one finds the hidden
// context current, saves nothing, and its endContext leaves it current.
QOpenGLContext* QLocalGL::beginContext()
{
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    keepFrame(previous);
    if (previous != m_context)
        m_context->makeCurrent(m_surface);
    return previous;
}

void QLocalGL::endContext(QOpenGLContext* previous)
{
    if (previous == m_context)
        return;
    m_context->doneCurrent();
    if (!previous || !previous->makeCurrent(previous->surface()))
        return;
    // Current again on its surface, the context has that surface's viewport: a texture made
    // in the middle of a frame leaves the frame's as they were.
    QOpenGLFunctions* gl = previous->functions();
    gl->glViewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2], m_previousViewport[3]);
    gl->glScissor(m_previousScissor[0], m_previousScissor[1], m_previousScissor[2], m_previousScissor[3]);
}

QOpenGLFunctions* QLocalGL::functions() const
{
    return m_context ? m_context->functions() : nullptr;
}

// Replaces the texture behind the name, so the name may change with each upload. Null pixels only
// delete the old texture and leave 0.
void QLocalGL::upload(unsigned* name, int wrapS, int format, QSize size, const void* pixels)
{
    QOpenGLContext* previous = beginContext();
    QOpenGLFunctions* gl = m_context->functions();
    gl->glEnable(GL_TEXTURE_2D);
    if (*name)
        gl->glDeleteTextures(1, name);
    *name = 0;
    if (pixels) {
        gl->glGenTextures(1, name);
        gl->glBindTexture(GL_TEXTURE_2D, *name);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // The default minifying filter wants mipmaps, which are not made here. Nearest also keeps
        // palette indexes whole: a blend of two indexes would point at an unrelated colour.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Rows are packed tightly. With the default alignment of 4, a row of two RGB pixels would
        // be read as 8 bytes instead of 6.
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, format, size.width(), size.height(), 0, GLenum(format),
                         GL_UNSIGNED_BYTE, pixels);
        // Complete before another context draws it.
        gl->glFinish();
    }
    endContext(previous);
}

void QLocalGL::textureFromPalette(const KV::RGBA* colors, unsigned* name)
{
    if (!s_active || !m_context)
        return;
    // Clamped because index 255 looks up coordinate 1.0, which would wrap round to the first
    // colour under GL_REPEAT.
    upload(name, GL_CLAMP_TO_EDGE, GL_RGBA, QSize(256, 1), colors);
}

void QLocalGL::textureFromData(const KV::Texture::ImageData* data, unsigned* name)
{
    if (!s_active || !m_context)
        return;
    const int format = data->bitsPerPixel < 9 ? GL_LUMINANCE : data->bitsPerPixel > 24 ? GL_RGBA : GL_RGB;
    upload(name, GL_REPEAT, format, data->textureSize,
           data->pixels.isEmpty() ? nullptr : data->pixels.constData());
}

// The name becomes 0 even when the thread has no context and nothing can be deleted.
void QLocalGL::resetTexture(unsigned* name)
{
    if (m_context) {
        QOpenGLContext* previous = beginContext();
        m_context->functions()->glDeleteTextures(1, name);
        endContext(previous);
    }
    *name = 0;
}
