#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"
#include "engine/platform/mpalfxinfo.h"
#include "engine/platform/mrenderpacket.h"
#include "kv/render/graphicsrendererbase.h"

#include <QObject>
#include <QPoint>

class QPainter;

namespace Engine {

class MAnimationState;
class MFont;
struct MFontItem;
struct MPalette;
struct MSprite;

// Text wrapping of drawText: 0 none, 1 at the last character that fits, 2 at word ends.
extern int g_textMode;
// The lines the last drawTextEx drew.
extern int g_textCurrLine;

// The emulator's one graphics system (g_sys): the drawing client the graphics pane hosts,
// and the class-wide drawing interface of the game. It draws through the OpenGL renderer in
// an OpenGL widget and through the QPainter renderer otherwise, or when OpenGL cannot start.
class MGraphicsSystem : public QObject, public KV::GraphicsRendererBase
{
    Q_OBJECT

public:
    // One way of drawing; rectangles and points in game coordinates, the clip in widget ones.
    class Renderer
    {
    public:
        virtual bool initialize() = 0;
        virtual void finalize() = 0;
        virtual void beginFrame() = 0;
        virtual void endFrame() = 0;
        virtual void setClipRect(MRect r) = 0;
        // The whole widget in the colour, then the clip again.
        virtual void clearScreen(MColor c) = 0;
        virtual void fillRectSub(MRect r, MColor c) = 0;
        // The colour weighted srcAlpha / 256 over the destination weighted dstAlpha / 256.
        virtual void fillRectAdd(MRect r, MColor c, int srcAlpha, int dstAlpha) = 0;
        virtual void strokedRectSub(MRect r, MColor c) = 0;
        virtual void strokedRectAdd(MRect r, MColor c, int srcAlpha, int dstAlpha) = 0;
        virtual void drawLine(MPointF a, MPointF b, MColor c) = 0;
        virtual void drawLineAdd(MPointF a, MPointF b, MColor c) = 0;
        virtual void drawPoint(MPoint p, MColor c) = 0;
        virtual void drawPointAdd(MPoint p, MColor c) = 0;
        virtual void drawSprite(const MSprite* sprite, const MPalette* palette, const MRenderPacket& packet,
                                const MPalFXInfo& effect) = 0;

    protected:
        ~Renderer() = default;
    };

    enum RenderMode { OpenGLMode = 0, PainterMode = 1, Released = 2 };

    MGraphicsSystem();
    ~MGraphicsSystem() override;

    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) override;
    void keyReleased(int key, Qt::KeyboardModifiers modifiers) override;
    void keyString(QString text, int key) override;
    void mouseReleased(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers) override;
    void mouseWheel(int delta) override;
    void sizeChanged(int width, int height) override;
    void render(QPainter& painter) override;
    // Black.
    QColor clearColor() const override;
    float zoomFactor() const override;
    void addZoom() override;
    void subZoom() override;
    void zoomFit() override;
    void zoomActual() override;
    void centralize() override;
    void setVisibility(bool axis1, bool axis2, bool extraAxis, bool attackBox, bool collisionBox, bool rulers,
                       bool guides) override;

    static void setResolution(MSize size);
    static void setBaseClipRect(MRect r);
    // Ordered corners, limited to the base; handed to the renderer inside a frame.
    static void setClipRect(MRect r);
    static void setClipRectScaled(MRectF r, MPointF s);
    static void applyClipRect();
    // The current clip rectangle mapped to the widget, each corner truncated.
    static MRect widgetClipRect();
    static void setProjectionMode(bool flipped);
    void setProjMode(bool flipped);
    static void setZoomLevel(float zoom);
    static void initRenderer();
    static void beginFrame(QPainter* painter);
    static void endFrame();
    // Render mode 2, unless textures are still alive: they are destroyed as textures.
    static void release();
    static bool isRenderThread() { return true; }
    static void processEvent(void*) {}
    static void resetStateForBitmap() {}

    static void clearScreen(MColor c);
    static void fillRectSub(MRect r, MColor c);
    static void fillRectAddAlpha(MRect r, MColor c, int srcAlpha, int dstAlpha);
    static void drawStrokedRectSub(MRect r, MColor c);
    static void drawStrokedRectAddAlpha(MRect r, MColor c, int srcAlpha, int dstAlpha);
    static void drawLine(MPointF a, MPointF b, MColor c);
    static void drawLineAdd(MPointF a, MPointF b, MColor c);
    static void drawPoint(MPoint p, MColor c);
    static void drawPointAdd(MPoint p, MColor c);
    static void drawPointInverted(MPoint p);
    static void drawSprite(const MSprite* sprite, const MPalette* palette, const MRenderPacket& packet);

    // A bitmap of the current mode: a QImage (painter mode and released) or a KV::Texture
    // (OpenGL mode, null when the upload fails). bpp 5 or 8 indexed, 24 R G B, 32 R G B A
    // (premultiplied); other depths give a null image. Owned by the caller; destroyed in the
    // mode it was made in, which the renderer selection keeps while bitmaps are alive.
    static void* createBitmap(MSize size, unsigned bpp, const void* pixels, unsigned trueColor);
    static void destroyBitmap(void* bitmap);
    static int bitmapWidth(void* bitmap);
    static int bitmapHeight(void* bitmap);
    static void* bitmapLock(void* bitmap) { return bitmap; }
    static void bitmapUnlock(void*) {}
    static void* bitmapPixels(void*) { return nullptr; }
    static int bitmapPitch(void*) { return 0; }

    // The screen effect, and the effect of the object being drawn (null for none); each
    // recomputes the effective effect.
    static void setScreenPaletteFX(const MPalFXInfo& fx);
    static void setPaletteFX(const MPalFXInfo* fx);

    // The drawing context of one text.
    struct TextDrawInfo
    {
        const MFont* font = nullptr;
        int bank = 0;
        int alignment = 1;
        MColor color = 0xFFFFFF;
    };

    // Texts in game coordinates with a font, a colour bank, an alignment (-1 right,
    // 0 centre, 1 left) and a colour that tints the glyphs; wrapped by g_textMode.
    static void drawText(const MRenderPacket& packet, const MFont* font, int bank, int alignment, MColor color,
                         const char* text);
    static void drawText(MPointF position, MPointF scale, const MFont* font, int bank, int alignment,
                         MColor color, const char* text);
    static void drawText(MPointF position, const MFont* font, int bank, int alignment, MColor color,
                         const char* text, MPointF scale);
    static void drawTextFmt(MPointF position, const MFont* font, int bank, int alignment, MColor color,
                            const char* format, ...) __attribute__((format(printf, 6, 7)));
    // A screen definition's text item at a screenpack position: the font the item names in
    // the running game's screenpack or fight screen, position and scale by the screen scale.
    static void drawText(MPoint position, const MFontItem& item, const char* text);
    // Breaks the text into lines by mode and draws each within the clip's right edge.
    static void drawTextEx(const TextDrawInfo& info, int mode, const char* text, const MRenderPacket& packet,
                           MRect clip);
    // Draws at most maxCharacters (negative: all) characters, lines split at line feeds.
    static void drawTextLineEx(const TextDrawInfo& info, const char* text, int maxCharacters,
                               const MRenderPacket& packet, MRect clip);
    // One glyph tinted by the colour through the palette effect in force before the text.
    static void sprDraw(const MSprite* sprite, const MPalette* palette, const MRenderPacket& packet, MColor color);

    // The debug overlay, with the neutral screen effect: the game's log lines from y 40 and
    // player 1's name, animation and state lines and clipboard at the bottom, while the
    // game's debug display is on (in the attract demo only when its screenpack asks).
    static void drawHUDText();

    // The stage's shadow and reflection values the game keeps, with the configuration's
    // switch and the screen y of the ground for the current camera.
    struct ShadowInfo
    {
        bool enabled = false;
        int intensity = 128;
        MColor color = 0;
        float yscale = 0.4f;
        float xshear = 0;
        int fadeStart = 0;
        int fadeEnd = 0;
        int reflectionIntensity = 0;
        float groundLine = 0;
    };

    // The floor shadow and reflection of an object's current frame: `frame` is the frame's
    // packet, `parent` the object's, `height` its world height (negative above the ground),
    // `scale` a factor on the frame's position. The object's palette effect is the user
    // effect in force; afterwards there is none and the screen effect draws.
    static void drawShadow(const MSprite* sprite, const MPalette* palette, const MRenderPacket& frame,
                           const MRenderPacket& parent, float height, float floorOffset, MPointF scale,
                           const ShadowInfo& shadow);
    // The same for the current sprite of an animation state, with the stage's shadow
    // settings; nothing without a state, a sprite or those settings.
    static void drawShadow(const MAnimationState* anim, const MRenderPacket& parent, float height,
                           float floorOffset, MPointF scale);
    // The stage's shadow settings and the game's shadows switch: the game system's once it
    // is running; null casts no shadow.
    static bool (*s_stageShadow)(ShadowInfo& shadow);

    // What draws a frame's content inside render(): the game system's render once it is
    // running; null draws nothing but the painter widget's clear.
    static void (*s_drawFrame)();
    // Whether that content has a frame to show now (null: always): the game's answer once it
    // is running; otherwise the widget is only cleared.
    static bool (*s_frameDue)();
    // What follows a size change: the game system's resized() once it is running.
    static void (*s_resized)();

    static QPainter* m_painter;
    static Renderer* m_renderer;
    static bool m_rendererInitied;
    static int m_renderMode;
    // Bitmaps made and not yet destroyed, all of the render mode's kind.
    static int m_bitmapCount;
    static MSize m_screenSize;
    static MSize m_size;
    static MPointF m_viewOffset;
    static MPointF m_viewScale;
    static float m_zoomLvl;
    static MRect m_baseClipRect;
    static MRect m_clipRect;
    static MPalFXInfo m_palFX;
    static MPalFXInfo m_drawPalFX;
    static const MPalFXInfo* m_userPalFX;
    static bool s_axis1;
    static bool s_axis2;
    static bool s_extraAxis;
    static bool s_attackBox;
    static bool s_collisionBox;
    static bool s_rulers;
    static bool s_guides;

signals:
    void mousePosChanged(QPoint position);

private:
    static void selectRenderer();
    // A frame can be drawn: the renderer's bitmaps suit the host widget.
    static bool canDraw();
    static void repaint();
};

// The platform event hooks of the game loop.
class MEvents
{
public:
    static bool init() { return true; }
    static bool process() { return true; }
    static void deinit() {}
};

extern MGraphicsSystem g_sys;

} // namespace Engine
