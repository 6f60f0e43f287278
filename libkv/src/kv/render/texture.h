#pragma once

#include "kv/kvglobal.h"

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QSize>

class QImage;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions;

namespace KV {

struct RGBA;

// The GPU copy of one sprite image or one 256-colour palette. Any thread may upload: each
// thread draws through its own hidden context that shares objects with the application's.
// While OpenGL is switched off (or no context could be made) a texture keeps its sizes and
// type but holds no GL object (name 0), and drawing takes the painter path.
class KV_EXPORT Texture
{
public:
    enum Type { None = 0, Palette = 1, Luminance = 2, RGB = 3, RGBA = 4 };

    // The pixel block a texture is made from: rows of textureSize width, 1 byte a pixel up to
    // 8 bits, 3 (R, G, B) up to 24, else 4 (premultiplied R, G, B, A); only the imageSize
    // area is written.
    struct ImageData
    {
        QSize imageSize;
        QSize textureSize;
        unsigned bitsPerPixel = 0;
        QByteArray pixels;
    };

    Texture();
    explicit Texture(const QImage& image);
    // 256 colours.
    explicit Texture(const KV::RGBA* colors);
    explicit Texture(const ImageData& data);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void fromImage(const QImage& image);
    void fromPalette(const KV::RGBA* colors);
    // The largest texture coordinates.
    QPointF fromData(const ImageData& data);
    static void dataFromImage(const QImage& image, ImageData& data);
    // Deletes the GL object; the sizes stay.
    void reset();
    // Exchanges the GL names only.
    void swap(Texture& other);

    Type type() const { return m_type; }
    unsigned textureId() const { return m_textureId; }
    QPointF texCoordScale() const { return m_texCoordScale; }
    QSize imageSize() const { return m_imageSize; }

    // The process-wide switch; off releases every texture's GL object. On makes no context:
    // the first one made, on the GUI thread when it comes first, tells hasNPOT().
    static void setOpenGLEnabled(bool enabled);
    // The switch; it goes off when the GUI thread's context cannot be made.
    static bool isOpenGLEnabled();
    // Textures may have sizes that are not powers of two; asks a context when none has told.
    static bool hasNPOT();

private:
    void registerThis();
    void takeSizes(const ImageData& data);

    Type m_type = None;
    unsigned m_textureId = 0;
    QPointF m_texCoordScale{-1, -1};
    QSize m_imageSize{-1, -1};
};

} // namespace KV

// The hidden OpenGL context of one thread.
class KV_EXPORT QLocalGL : public QObject
{
    Q_OBJECT
public:
    // Attempts at making the context, 10 ms apart, before the thread goes without OpenGL.
    static constexpr int ContextAttempts = 50;

    QLocalGL();
    ~QLocalGL() override;

    // Whether the thread has a usable context.
    bool isValid() const { return m_context != nullptr; }
    // Makes the hidden context current; returns the context that was current before, whose
    // viewport and scissor box endContext gives back with it.
    QOpenGLContext* beginContext();
    void endContext(QOpenGLContext* previous);
    QOpenGLFunctions* functions() const;

    void textureFromPalette(const KV::RGBA* colors, unsigned* name);
    void textureFromData(const KV::Texture::ImageData* data, unsigned* name);
    void resetTexture(unsigned* name);

    Q_INVOKABLE static QOffscreenSurface* createSurface();

private:
    void upload(unsigned* name, int wrapS, int format, QSize size, const void* pixels);
    // Notes the viewport and scissor box of the context current before the hidden one.
    void keepFrame(QOpenGLContext* previous);

    QOpenGLContext* m_context = nullptr;
    QOffscreenSurface* m_surface = nullptr;
    int m_previousViewport[4] = {};
    int m_previousScissor[4] = {};
};

namespace KV {
// The calling thread's hidden context, made on the thread's first call.
KV_EXPORT QLocalGL* localGL();
} // namespace KV
