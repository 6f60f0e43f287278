#pragma once

#include "mugenglobal.h"

#include "background/mstagesettings.h"
#include "graphics/mspritepixmaps.h"

#include "kv/graphics/graphicsrenderer.h"
#include "kv/image/imageinfo.h"
#include "kv/render/renderer.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QVariant>
#include <QVector>

#include <memory>

class MFrame;
class MSprite;

namespace KV {
class Palette;
}

// The plug-in's sprite view: engine sprites (flips, scale, rotation, shear, palette remaps,
// blending, tiling, clipping windows, parallax) on both drawing paths, an onion skin that
// follows a frame, and a stage mode with a camera and the draggable window of the selected
// sprite.
class MGraphicsRenderer : public KV::GraphicsRenderer
{
    Q_OBJECT
public:
    // Stage display settings, filled by the stage and screen views.
    using StageInfo = MStageSettings;

    struct SpriteInfo;

    // The painter path's pixmaps of one sprite record: what they are made of, and the
    // pixmaps themselves, shared through the renderer's cache with every record that draws
    // the same.
    struct RasterSpritePix
    {
        // Takes the pixmaps of what the record draws now, through `palette`, from `cache`;
        // true when they are other pixmaps than before.
        bool refresh(const SpriteInfo& info, KV::Palette* palette, MSpritePixmaps& cache);
        bool isNull() const { return !pixmaps || pixmaps->isNull(); }

        MSpritePixmaps::Key key;
        std::shared_ptr<const MSpritePixmaps::Pixmaps> pixmaps;
    };

    // What the plug-in's sprite providers hand this renderer.
    struct SpriteInfo : KV::SpriteProvider::Info
    {
        // One paint on the painter path with the pixmaps of `cache`; `forced` replaces the
        // sprite's palette.
        void render(QPainter& p, MSpritePixmaps& cache, KV::Palette* forced, QPointF origin, QPointF zoom,
                    QRectF view, QRectF screen, bool stage);
        // Extra copies per axis over the area; may move `start` back to the first copy.
        QPoint tileCount(QPointF& start, QPointF areaPos, QSizeF areaSize, QSizeF* tileSize) const;
        void drawImage(QPainter& p, QPoint at) const;
        // Screen position, element scale, rotation, shear, flipped screen scale and offset.
        QMatrix4x4 placement(QPointF at) const;
        bool isTiled() const { return tiling.x() != 0 || tiling.y() != 0; }
        bool hasWindow() const { return window.width() > 0 && window.height() > 0; }
        bool hasNeutralParallax() const;
        MSpritePixmaps::Warp warp() const;
        // The sprite's palette (or `forced`) through the archive's remap table.
        KV::Palette* drawnPalette(KV::Palette* forced) const;

        int blendMode = 0;
        double sourceAlpha = 1.0;
        double destinationAlpha = 1.0;
        int layer = 0;
        bool transparent = true;
        float parallaxScale = 1.0f;
        float parallaxPivot = 0.5f;
        float shear = 0.0f;
        float parallaxTopScale = 1.0f;
        float parallaxBottomScale = 1.0f;
        float parallaxTopOffset = 0.0f;
        float parallaxBottomOffset = 0.0f;
        QPointF elementScale{1, 1};
        QPoint tiling;
        QSizeF tileSpacing;
        QRectF window;
        RasterSpritePix cache;
        KV::Renderer::RenderPacket packet;
    };

    MGraphicsRenderer();
    ~MGraphicsRenderer() override;

    // Null draws each sprite with its own palette. Does not repaint.
    void setPalette(KV::Palette* palette);
    void setOnionSkinSprite(const MSprite* sprite);
    void setOnionSkinSprite(const MFrame* frame);
    // The camera to the stage's start. Does not repaint.
    void resetCamera();
    // The window in widget pixels; empty when it is not valid.
    QRectF screenWindow() const;
    // 1 left, 2 top, 3 right, 4 bottom edge of the window on screen; 0 elsewhere.
    int windowHitTest(QPoint point, QRectF windowOnScreen) const;

    KV::Palette* palette = nullptr;
    int onionEffectCache = 0;
    const MFrame* onionFrame = nullptr;
    const KV::Sprite* onionSprite = nullptr;
    KV::Palette* onionPalette = nullptr;
    QVector<QRgb> onionColorTable;
    QImage onionImage;
    KV::ImageInfo onionImageInfo;
    KV::Renderer::RenderPacket onionPacket;
    StageInfo stageInfo;
    QColor backgroundColor{0, 0, 0, 0};
    bool stageMode = false;
    QPointF camera;
    QRectF screenRect{0, 0, -1, -1};
    QRectF viewRect{0, 0, 0, 0};
    QRectF window{0, 0, 0, 0};
    QPoint dragPoint;
    int dragEdge = 0;

signals:
    void spritesUpdated();
    void windowChanged(int sprite, QRect window);

protected:
    void renderSprite(QPainter& painter, KV::SpriteProvider::Info& info) override;
    void renderOnionSkinSprite(QPainter& painter, const KV::Sprite* sprite, QPointF position, QPointF offset,
                               QSizeF size, float opacity, OnionEffect effect) override;
    void glRenderSprite(KV::SpriteProvider::Info& info) override;
    void glRenderOnionSkinSprite(const KV::Sprite* sprite, QPointF position, QPointF offset, QSizeF size,
                                 float opacity, OnionEffect effect) override;
    void spriteSelectionChanged() override;

public:
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) override;
    void mousePressed(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void mouseReleased(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers) override;
    void render(QPainter& painter) override;

private:
    void setScreenClipping(bool enable, QPainter& painter);
    // The scissor box of a widget rectangle, in device pixels.
    void setScissor(const QRectF& rect);
    // Uploads the textures that wait for their first use before the painter draws anything:
    // one made later in the frame does not show in it on the off-screen target.
    void prepareTextures();
    void drawProviderSprites(QPainter& painter);
    void drawWindowEdges(QPainter& painter);
    void drawContactBoxes(QPainter& painter);
    void glSetSpriteBlend(SpriteInfo& info);
    bool refreshOnionImage(const KV::Sprite* sprite, OnionEffect effect);
    void dragWindowEdge(QPoint point);
    SpriteInfo* selectedSpriteInfo() const;

    MSpritePixmaps m_pixmaps;
    // The paint device's size and device pixel ratio during a paint.
    QSize m_deviceSize;
    qreal m_pixelRatio = 1.0;
};
