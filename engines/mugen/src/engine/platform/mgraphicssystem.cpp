/*
 * Stands between the widget that hosts the game and the two renderers that can draw it, one for
 * OpenGL and one for QPainter. Widget events come in through g_sys: keys go on to the input
 * system, and render() picks a renderer, opens a frame, runs the s_drawFrame hook and closes the
 * frame. The drawing calls made by that hook are passed to the current renderer, with clip, zoom
 * and palette effect kept here as static state. Bitmaps are textures or images depending on the
 * render mode, so the kind of renderer stays fixed while any bitmap is alive.
 */
#include "mgraphicssystem.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/glrenderer.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/msprite.h"
#include "engine/platform/qtrenderer.h"
#include "engine/support/mlogger.h"
#include "kv/engineapi/emulator.h"
#include "kv/render/texture.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

QPainter* MGraphicsSystem::m_painter = nullptr;
MGraphicsSystem::Renderer* MGraphicsSystem::m_renderer = nullptr;
bool MGraphicsSystem::m_rendererInitied = false;
int MGraphicsSystem::m_renderMode = MGraphicsSystem::Released;
// Bitmaps handed out by createBitmap and not yet destroyed. Above zero it pins the render mode,
// because a bitmap pointer does not tell which kind it is.
int MGraphicsSystem::m_bitmapCount = 0;
MSize MGraphicsSystem::m_screenSize;
MSize MGraphicsSystem::m_size;
MPointF MGraphicsSystem::m_viewOffset;
// Zero until setResolution makes it 1, so before that every game coordinate maps to 0.
MPointF MGraphicsSystem::m_viewScale;
float MGraphicsSystem::m_zoomLvl = 1.0f;
MRect MGraphicsSystem::m_baseClipRect;
// Held in game coordinates and inside m_baseClipRect; widgetClipRect converts it when a renderer
// needs it.
MRect MGraphicsSystem::m_clipRect;
MPalFXInfo MGraphicsSystem::m_palFX;
// Derived from the screen effect and the user effect. Both setters recompute it, and drawing reads
// just this one.
MPalFXInfo MGraphicsSystem::m_drawPalFX;
// Not owned, and read again whenever the screen effect changes, so the object must outlive its use
// here. Changes made inside it show only after one of the two setters runs.
const MPalFXInfo* MGraphicsSystem::m_userPalFX = nullptr;
bool MGraphicsSystem::s_axis1 = false;
bool MGraphicsSystem::s_axis2 = false;
bool MGraphicsSystem::s_extraAxis = false;
bool MGraphicsSystem::s_attackBox = false;
bool MGraphicsSystem::s_collisionBox = false;
bool MGraphicsSystem::s_rulers = false;
bool MGraphicsSystem::s_guides = false;
void (*MGraphicsSystem::s_drawFrame)() = nullptr;
// May be null, in which case each render() call counts as due.
bool (*MGraphicsSystem::s_frameDue)() = nullptr;
void (*MGraphicsSystem::s_resized)() = nullptr;

namespace {

GLRenderer s_glRenderer;
QtRenderer s_qtRenderer;
// Indexed with the render mode in selectRenderer, so the order must match the values of OpenGLMode
// and PainterMode.
MGraphicsSystem::Renderer* const s_renderers[2] = {&s_glRenderer, &s_qtRenderer};

// A game coordinate in the widget, before truncation.
float toWidgetX(float x)
{
    const float zoom = MGraphicsSystem::m_zoomLvl;
    // Zoom scales the offset too: x 10 with scale 2, offset 5 and zoom 2 lands at 40 + 10 = 50.
    return x * MGraphicsSystem::m_viewScale.x * zoom + MGraphicsSystem::m_viewOffset.x * zoom;
}

float toWidgetY(float y)
{
    const float zoom = MGraphicsSystem::m_zoomLvl;
    return y * MGraphicsSystem::m_viewScale.y * zoom + MGraphicsSystem::m_viewOffset.y * zoom;
}

// Runs body; a critical error it throws is handed back instead of crossing the Qt event
// handler that called it.
template <typename Body>
const char* criticalErrorOf(Body body)
{
    // Catches thrown C strings and nothing else. The pointer is used after the throwing code has
    // unwound, so the text must not live on its stack.
    try {
        body();
    } catch (const char* text) {
        return text;
    }
    return nullptr;
}

// A critical error ends the run, never the event handler: the emulator is told.
void reportCriticalError(const char* text)
{
    if (text && g_emulator)
        emit g_emulator->exception(QString::fromLatin1(text));
}

// Keys reach the game only once its system has finished starting.
bool gameTakesKeys()
{
    return g_system && MGameSystem::initied();
}

// Type 1 is a press and 2 a release; keyString sends type 0 with a character instead.
void passKey(int type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    if (gameTakesKeys())
        MInputSystem::processEvent(QtInputEvent{type, key, 0, unsigned(modifiers), autoRepeat});
}

} // namespace

// The one instance: static functions reach the host widget and its OpenGL state through it.
MGraphicsSystem g_sys;

MGraphicsSystem::MGraphicsSystem() = default;

MGraphicsSystem::~MGraphicsSystem() = default;

void MGraphicsSystem::keyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    reportCriticalError(criticalErrorOf([&] { passKey(1, key, modifiers, autoRepeat); }));
}

void MGraphicsSystem::keyReleased(int key, Qt::KeyboardModifiers modifiers)
{
    reportCriticalError(criticalErrorOf([&] { passKey(2, key, modifiers, false); }));
}

// Sends one event per UTF-16 unit, so a character outside the basic plane arrives as two.
void MGraphicsSystem::keyString(QString text, int key)
{
    if (!gameTakesKeys())
        return;
    reportCriticalError(criticalErrorOf([&] {
        for (const QChar unit : text)
            MInputSystem::processEvent(QtInputEvent{0, key, unit.unicode(), 0, false});
    }));
}

void MGraphicsSystem::mouseReleased(QPoint, Qt::MouseButton, Qt::KeyboardModifiers)
{
}

void MGraphicsSystem::mouseMoved(QPoint point, Qt::KeyboardModifiers)
{
    // Undoes the zoom first and then the screen offset: x 100 at zoom 2 with an offset of 10 gives
    // 40.
    double x = double(point.x()) / double(m_zoomLvl);
    if (g_system)
        x -= g_system->screenOffsetX;
    const double y = double(point.y()) / double(m_zoomLvl);
    emit mousePosChanged(QPoint(qRound(x), qRound(y)));
}

void MGraphicsSystem::mouseWheel(int delta)
{
    const float z = m_zoomLvl + float(delta / 120);
    m_zoomLvl = z < 0.5f ? 0.5f : z > 4.0f ? 4.0f : std::floor(z);
    repaint();
}

void MGraphicsSystem::sizeChanged(int width, int height)
{
    // Stored first, so that the renderer choice and the resize hook already see the new size.
    m_size = MSize{width, height};
    reportCriticalError(criticalErrorOf([] {
        selectRenderer();
        // The game system's resized() follows here once it exists.
        if (s_resized)
            s_resized();
    }));
}

void MGraphicsSystem::render(QPainter& painter)
{
    // Asked on every paint, as the host may have gained or lost OpenGL since the last one.
    selectRenderer();
    if (s_drawFrame && (!s_frameDue || s_frameDue()) && canDraw()) {
        beginFrame(&painter);
        // The frame is closed before the emulator hears of an error, so the next run
        // starts clean.
        const char* error = criticalErrorOf(s_drawFrame);
        endFrame();
        reportCriticalError(error);
        return;
    }
    // With no frame drawn, a plain host is cleared to black; on an OpenGL host the painter is left
    // alone.
    if (!isOpenGL())
        painter.fillRect(0, 0, m_size.width, m_size.height, clearColor());
}

QColor MGraphicsSystem::clearColor() const
{
    return Qt::black;
}

float MGraphicsSystem::zoomFactor() const
{
    return m_zoomLvl;
}

void MGraphicsSystem::addZoom()
{
    setZoomLevel(std::min(m_zoomLvl + 0.5f, 4.0f));
}

void MGraphicsSystem::subZoom()
{
    setZoomLevel(std::max(m_zoomLvl - 0.5f, 0.5f));
}

void MGraphicsSystem::zoomFit()
{
    // Corners are inclusive, hence the + 1. A base of 0 to 319 by 0 to 239 at scale 1 in a 960 by
    // 480 widget gives min(3, 2) = 2. The result is neither rounded nor limited.
    const MRect& base = m_baseClipRect;
    const float w = float(base.x2 + 1 - base.x1) * m_viewScale.x;
    const float h = float(base.y2 + 1 - base.y1) * m_viewScale.y;
    m_zoomLvl = std::min(float(m_size.width) / w, float(m_size.height) / h);
    repaint();
}

void MGraphicsSystem::zoomActual()
{
    setZoomLevel(1.0f);
}

void MGraphicsSystem::centralize()
{
}

void MGraphicsSystem::setVisibility(bool axis1, bool axis2, bool extraAxis, bool attackBox, bool collisionBox,
                                    bool rulers, bool guides)
{
    s_axis1 = axis1;
    s_axis2 = axis2;
    s_extraAxis = extraAxis;
    s_attackBox = attackBox;
    s_collisionBox = collisionBox;
    s_rulers = rulers;
    s_guides = guides;
    repaint();
}

void MGraphicsSystem::setResolution(MSize size)
{
    m_screenSize = size;
    m_viewOffset = MPointF{0, 0};
    m_viewScale = MPointF{1, 1};
}

// Also drops any narrower clip. The renderer is not told here; it learns of the change from the
// next beginFrame, setClipRect or applyClipRect.
void MGraphicsSystem::setBaseClipRect(MRect r)
{
    m_baseClipRect = r;
    m_clipRect = r;
}

void MGraphicsSystem::setClipRect(MRect r)
{
    if (r.x1 > r.x2)
        std::swap(r.x1, r.x2);
    if (r.y1 > r.y2)
        std::swap(r.y1, r.y2);
    const MRect& base = m_baseClipRect;
    // A rectangle wholly outside the base comes out with its corners crossed: 400 to 500 against 0
    // to 319 becomes 400 to 319.
    m_clipRect = MRect{std::max(r.x1, base.x1), std::max(r.y1, base.y1), std::min(r.x2, base.x2),
                       std::min(r.y2, base.y2)};
    // Outside a frame there is nothing to update, since beginFrame passes the clip on anyway.
    if (m_painter && m_renderer)
        m_renderer->setClipRect(widgetClipRect());
}

void MGraphicsSystem::setClipRectScaled(MRectF r, MPointF s)
{
    // Adding 0.5 before the cut rounds positive values to the nearest: 3 * 1.5 = 4.5 becomes 5.
    setClipRect(MRect{int(r.x1 * s.x + 0.5f), int(r.y1 * s.y + 0.5f), int(r.x2 * s.x + 0.5f),
                      int(r.y2 * s.y + 0.5f)});
}

void MGraphicsSystem::applyClipRect()
{
    if (m_renderer)
        m_renderer->setClipRect(widgetClipRect());
}

MRect MGraphicsSystem::widgetClipRect()
{
    return MRect{int(toWidgetX(float(m_clipRect.x1))), int(toWidgetY(float(m_clipRect.y1))),
                 int(toWidgetX(float(m_clipRect.x2))), int(toWidgetY(float(m_clipRect.y2)))};
}

void MGraphicsSystem::setProjectionMode(bool flipped)
{
    g_sys.setProjMode(flipped);
}

void MGraphicsSystem::setProjMode(bool flipped)
{
    KV::Renderer::setProjectionMode(flipped ? KV::Renderer::Perspective : KV::Renderer::Orthographic);
}

// Sets the value as given; limits are up to the caller, as in addZoom and subZoom.
void MGraphicsSystem::setZoomLevel(float zoom)
{
    m_zoomLvl = zoom;
    repaint();
}

void MGraphicsSystem::initRenderer()
{
    selectRenderer();
}

void MGraphicsSystem::beginFrame(QPainter* painter)
{
    // A non-null painter marks an open frame, which setClipRect and clearScreen test for. It
    // belongs to the caller of render() and is valid for that call alone.
    m_painter = painter;
    if (m_renderer) {
        m_renderer->beginFrame();
        m_renderer->setClipRect(widgetClipRect());
    }
}

void MGraphicsSystem::endFrame()
{
    // The OpenGL renderer leaves native painting itself, whatever the frame's last drawing was.
    if (m_renderer)
        m_renderer->endFrame();
    m_painter = nullptr;
}

// Going to Released makes the next selectRenderer set up a renderer afresh. The mode stays on
// OpenGL while textures live, because destroyBitmap decides by it which type to delete.
void MGraphicsSystem::release()
{
    // Textures still alive are destroyed as textures.
    if (m_bitmapCount == 0 || m_renderMode != OpenGLMode)
        m_renderMode = Released;
}

void MGraphicsSystem::clearScreen(MColor c)
{
    if (m_painter && m_renderer)
        m_renderer->clearScreen(m_drawPalFX.applyTo(c));
}

// Like the drawing calls below, goes to the renderer without a null test, so one must have been
// selected; render() sees to that before it opens a frame. Unlike clearScreen, the colour is
// passed without the palette effect.
void MGraphicsSystem::fillRectSub(MRect r, MColor c)
{
    m_renderer->fillRectSub(r, c);
}

void MGraphicsSystem::fillRectAddAlpha(MRect r, MColor c, int srcAlpha, int dstAlpha)
{
    m_renderer->fillRectAdd(r, c, srcAlpha, dstAlpha);
}

void MGraphicsSystem::drawStrokedRectSub(MRect r, MColor c)
{
    m_renderer->strokedRectSub(r, c);
}

void MGraphicsSystem::drawStrokedRectAddAlpha(MRect r, MColor c, int srcAlpha, int dstAlpha)
{
    m_renderer->strokedRectAdd(r, c, srcAlpha, dstAlpha);
}

void MGraphicsSystem::drawLine(MPointF a, MPointF b, MColor c)
{
    m_renderer->drawLine(a, b, c);
}

void MGraphicsSystem::drawLineAdd(MPointF a, MPointF b, MColor c)
{
    m_renderer->drawLineAdd(a, b, c);
}

void MGraphicsSystem::drawPoint(MPoint p, MColor c)
{
    m_renderer->drawPoint(p, c);
}

void MGraphicsSystem::drawPointAdd(MPoint p, MColor c)
{
    m_renderer->drawPointAdd(p, c);
}

void MGraphicsSystem::drawPointInverted(MPoint p)
{
    m_renderer->drawPoint(p, 0xFFFFFF);
}

void MGraphicsSystem::drawSprite(const MSprite* sprite, const MPalette* palette, const MRenderPacket& packet)
{
    // The effect goes along as an argument, and applying it is the renderer's part.
    m_renderer->drawSprite(sprite, palette, packet, m_drawPalFX);
}

void* MGraphicsSystem::createBitmap(MSize size, unsigned bpp, const void* pixels, unsigned)
{
    if (m_renderMode == OpenGLMode) {
        // Depths below 8 still use a whole byte per pixel, so 5 becomes 8.
        const unsigned depth = bpp > 7 ? bpp : 8;
        KV::Texture::ImageData data;
        data.imageSize = QSize(size.width, size.height);
        data.textureSize = data.imageSize;
        data.bitsPerPixel = depth;
        // Computed in 64 bits, since QByteArray takes an int length: 256 by 128 at depth 8 is
        // 32768 bytes, and a size beyond the int range is refused.
        const qint64 bytes = qint64(size.width) * size.height * depth / 8;
        if (bytes < 0 || bytes > INT32_MAX)
            return nullptr;
        // fromRawData makes no copy, so the array points straight into the caller's pixels.
        data.pixels = QByteArray::fromRawData(static_cast<const char*>(pixels), int(bytes));
        auto* texture = new KV::Texture;
        texture->fromData(data);
        // No texture id means the upload failed; the texture is dropped before it is counted.
        if (texture->textureId() == 0) {
            delete texture;
            return nullptr;
        }
        ++m_bitmapCount;
        return texture;
    }
    const auto* in = static_cast<const std::uint8_t*>(pixels);
    const int w = size.width;
    QImage* image = nullptr;
    if (bpp == 5 || bpp == 8) {
        image = new QImage(w, size.height, QImage::Format_Indexed8);
        // Copied row by row because QImage pads its lines to 4 bytes: a row 30 wide takes 32 in
        // the image and 30 in the source.
        for (int y = 0; y < image->height(); ++y)
            std::memcpy(image->scanLine(y), in + std::size_t(y) * std::size_t(w), std::size_t(w));
    } else if (bpp == 24 || bpp == 32) {
        // Source bytes run red, green, blue and, at 32 bits, alpha; 24-bit pixels become opaque.
        // The format expects colours already multiplied by alpha, and no multiplying is done here.
        image = new QImage(w, size.height, QImage::Format_ARGB32_Premultiplied);
        const std::size_t step = bpp / 8;
        for (int y = 0; y < image->height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
            const std::uint8_t* p = in + std::size_t(y) * std::size_t(w) * step;
            for (int x = 0; x < w; ++x, p += step)
                line[x] = (bpp == 32 ? QRgb(p[3]) << 24 : 0xFF000000u) | QRgb(p[0]) << 16 | QRgb(p[1]) << 8 | p[2];
        }
    } else {
        // Any other depth yields an empty image, not null, and it is counted like the rest.
        image = new QImage;
    }
    ++m_bitmapCount;
    return image;
}

// The mode tells which type the pointer has, which holds because selectRenderer keeps the kind
// while bitmaps live. Null is ignored and not counted.
void MGraphicsSystem::destroyBitmap(void* bitmap)
{
    if (!bitmap)
        return;
    --m_bitmapCount;
    if (m_renderMode == OpenGLMode) {
        delete static_cast<KV::Texture*>(bitmap);
    } else {
        // Told while the image still exists, before its address can be used again.
        s_qtRenderer.forgetBitmap(static_cast<QImage*>(bitmap));
        delete static_cast<QImage*>(bitmap);
    }
}

// Takes the type from the render mode as destroyBitmap does, but without a null test: the bitmap
// must exist.
int MGraphicsSystem::bitmapWidth(void* bitmap)
{
    if (m_renderMode == OpenGLMode)
        return static_cast<KV::Texture*>(bitmap)->imageSize().width();
    return static_cast<QImage*>(bitmap)->width();
}

int MGraphicsSystem::bitmapHeight(void* bitmap)
{
    if (m_renderMode == OpenGLMode)
        return static_cast<KV::Texture*>(bitmap)->imageSize().height();
    return static_cast<QImage*>(bitmap)->height();
}

void MGraphicsSystem::setScreenPaletteFX(const MPalFXInfo& fx)
{
    m_palFX = fx;
    m_drawPalFX = m_userPalFX ? m_userPalFX->combined(m_palFX) : m_palFX;
}

void MGraphicsSystem::setPaletteFX(const MPalFXInfo* fx)
{
    m_userPalFX = fx;
    m_drawPalFX = m_userPalFX ? m_userPalFX->combined(m_palFX) : m_palFX;
}

// Picks the renderer for the host and the live bitmaps, and does nothing when that one already
// runs. If three images are alive when the host turns to OpenGL, the painter stays; the first call
// after the last image is destroyed switches over.
void MGraphicsSystem::selectRenderer()
{
    const bool openGL = g_sys.isOpenGL();
    // Without texture uploads OpenGL mode would make no sprite; the painter draws on an
    // OpenGL host's painter as well.
    int wanted = openGL && KV::Texture::isOpenGLEnabled() ? OpenGLMode : PainterMode;
    // Live bitmaps keep their kind: images draw through any painter, textures only through
    // OpenGL; a renderer of the other kind would read them as its own.
    if (m_bitmapCount > 0)
        wanted = m_renderMode == OpenGLMode ? OpenGLMode : PainterMode;
    if (m_rendererInitied && m_renderMode == wanted)
        return;
    // Textures without an OpenGL host: nothing can draw them until one comes back.
    if (wanted == OpenGLMode && !openGL)
        return;
    // The old renderer is shut down before the mode and pointer move to the new one.
    if (m_renderer)
        m_renderer->finalize();
    m_renderMode = wanted;
    m_renderer = s_renderers[wanted];
    if (!m_renderer->initialize()) {
        // The textures stay with the OpenGL renderer, which draws nothing uninitialised and
        // is tried again next frame.
        if (m_bitmapCount > 0)
            return;
        // OpenGL would not start, so the painter takes over. While no bitmap exists, later calls
        // still want OpenGL and try it again; the first image made then settles on the painter.
        m_renderMode = PainterMode;
        m_renderer = &s_qtRenderer;
        m_renderer->initialize();
    }
    m_rendererInitied = true;
}

bool MGraphicsSystem::canDraw()
{
    // In OpenGL mode a host without OpenGL cannot show the textures, so render() skips the frame.
    return m_renderer && (m_renderMode != OpenGLMode || g_sys.isOpenGL());
}

void MGraphicsSystem::repaint()
{
    // update() only schedules a paint, so calling this several times in a row is cheap; without a
    // widget nothing happens.
    if (QWidget* widget = g_sys.widget())
        widget->update();
}

} // namespace Engine
