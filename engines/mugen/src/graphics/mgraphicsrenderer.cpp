/*
 * Draws a provider's sprites with onion skin, contact boxes and guides, and turns keys and mouse
 * drags into camera and window changes. render measures the device first; the rectangles it stores
 * (screenRect, viewRect) then serve clipping, culling and tiling for the rest of the pass. Sprites
 * go through QPainter or through OpenGL packets, as isOpenGL decides. The onion skin has a path
 * for each too, and both read onionFrame, which the last setOnionSkinSprite set. Selecting a
 * sprite loads its window into an editable rectangle, which the mouse handlers drag and write back
 * to the sprite.
 */
#include "mgraphicsrenderer.h"

#include "animation/mframe.h"
#include "plugin/mengine.h"
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprite.h"
#include "media/msprites.h"

#include "kv/code/contactboxescode.h"
#include "kv/image/paletteobject.h"
#include "kv/media/palette.h"
#include "kv/render/texture.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Relative comparison with exact zero compared as zero.
bool sameCoordinate(double a, double b)
{
    if (a == 0 || b == 0)
        return a == b;
    // The tolerance follows the smaller magnitude: near 320 it is 3.2e-10, enough to absorb
    // rounding but no real camera step.
    return std::abs(a - b) <= 1e-12 * std::min(std::abs(a), std::abs(b));
}

int cameraStep(Qt::KeyboardModifiers modifiers)
{
    // The modifiers are compared as a whole, so Alt with Shift matches neither and moves by 1.
    if (modifiers == Qt::AltModifier)
        return 10;
    return modifiers == Qt::ShiftModifier ? 2 : 1;
}

QRectF toDeviceCoordinates(const QRectF& r, QSize size)
{
    const double w = size.width();
    const double h = size.height();
    // Maps 0 to the device size onto -1 to 1 without flipping y. On a width of 640, x 160 with
    // width 320 becomes -0.5 with width 1.
    return QRectF(r.x() / w * 2 - 1, r.y() / h * 2 - 1, r.width() / w * 2, r.height() / h * 2);
}

// The palette effects of the onion skin's Monochrome, Lighter and Darker.
const KV::RGBPaletteEffect s_onionEffects[] = {KV::EffectMonochrome, KV::EffectMuchLighter, KV::EffectMuchDarker};

} // namespace

MGraphicsRenderer::MGraphicsRenderer() = default;

MGraphicsRenderer::~MGraphicsRenderer()
{
    onionColorTable = QVector<QRgb>();
    onionImage = QImage();
}

void MGraphicsRenderer::setPalette(KV::Palette* forced)
{
    palette = forced;
}

void MGraphicsRenderer::setOnionSkinSprite(const MSprite* sprite)
{
    // Both onion skin paths branch on this pointer; a frame left over from before would lend its
    // scale, angle and flips to a plain sprite.
    onionFrame = nullptr;
    const QPoint axis = sprite ? sprite->offset() : QPoint();
    KV::GraphicsRenderer::setOnionSkinSprite(sprite, -axis);
}

void MGraphicsRenderer::setOnionSkinSprite(const MFrame* frame)
{
    // The pointer is kept and read at each repaint, so the frame has to live until another onion
    // skin is set.
    onionFrame = frame;
    const KV::Sprite* sprite = frame ? frame->sprite() : nullptr;
    QPoint offset;
    if (sprite) {
        const KV::ImageInfo image = sprite->imageInformation();
        const QPoint axis = sprite->offset();
        // A flip mirrors the axis inside the image: with width 40 and axis x 10 it moves to 39 -
        // 10 = 29, and the offset becomes -29.
        const int x = frame->flipFlag(KV::FrameCode::Horizontal) ? image.width - 1 - axis.x() : axis.x();
        const int y = frame->flipFlag(KV::FrameCode::Vertical) ? image.height - 1 - axis.y() : axis.y();
        offset = QPoint(-x, -y);
    }
    KV::GraphicsRenderer::setOnionSkinSprite(sprite, offset);
}

void MGraphicsRenderer::resetCamera()
{
    camera = QPointF(stageInfo.startX, stageInfo.startY);
}

QRectF MGraphicsRenderer::screenWindow() const
{
    // An empty window means there is none to show, and drawWindowEdges skips the empty result.
    if (window.width() <= 0 || window.height() <= 0)
        return QRectF();
    const QPointF o(origin());
    const QPointF z = currentZoomFactor();
    // The window is kept in unzoomed units relative to the origin. With the origin at x 400 and
    // zoom 2, a window x of -160 lands at 80.
    return QRectF(o.x() + window.x() * z.x(), o.y() + window.y() * z.y(), window.width() * z.x(),
                  window.height() * z.y());
}

// Returns the edge under the point: 1 left, 2 top, 3 right, 4 bottom, 0 for none. Where two edges
// cross, the vertical ones win because they are tested first.
int MGraphicsRenderer::windowHitTest(QPoint point, QRectF r) const
{
    // The sprite scalers go first; an edge lying under one cannot be grabbed there.
    if (hitTestSpriteScalers(point) >= 0)
        return 0;
    const QPointF z = currentZoomFactor();
    const int tx = qRound(std::min(z.x(), 1.0));
    const int ty = qRound(std::min(z.y(), 1.0));
    // Two pixels of slack on both sides: an edge at 100 with thickness 1 takes 98 up to, but not
    // including, 103. Below half zoom the thickness rounds to 0.
    auto within = [](double value, double edge, int thickness) {
        return edge - 2 <= value && value < edge + thickness + 2;
    };
    if (within(point.x(), r.x(), tx))
        return 1;
    if (within(point.x(), r.x() + r.width(), tx))
        return 3;
    if (within(point.y(), r.y(), ty))
        return 2;
    if (within(point.y(), r.y() + r.height(), ty))
        return 4;
    return 0;
}

void MGraphicsRenderer::render(QPainter& painter)
{
    if (isOpenGL())
        prepareTextures();
    // Taken anew in each pass, because setScissor, toDeviceCoordinates and the window edges rely
    // on the size and ratio of the device being painted.
    m_deviceSize = QSize(painter.device()->width(), painter.device()->height());
    m_pixelRatio = painter.device()->devicePixelRatioF();
    const QPointF z = currentZoomFactor();
    const QPointF o(origin());
    const QSize local = stageInfo.localSize;
    // The screen is centred on the origin horizontally and hangs down from it. A 320 by 240 screen
    // at zoom 2 with the origin at (400, 50) covers x 80 to 720 and y 50 to 530.
    screenRect = QRectF(o.x() - (local.width() / 2) * z.x(), o.y(), local.width() * z.x(), local.height() * z.y());
    const QRectF whole(QPointF(0, 0), QSizeF(m_deviceSize));
    // viewRect is in -1 to 1 device coordinates for OpenGL culling, but in painter coordinates for
    // the QPainter path; screenRect is in painter coordinates for both.
    if (isOpenGL())
        viewRect = stageMode ? toDeviceCoordinates(screenRect, m_deviceSize) : QRectF(-1, -1, 2, 2);
    else
        viewRect = stageMode ? screenRect : whole;

    // A fully transparent colour means that none is set, and the base class's background is drawn
    // instead.
    if (backgroundColor.alpha() != 0)
        painter.fillRect(whole, QBrush(backgroundColor));
    else
        renderBackground(painter, true);
    // Guides drawn here end up beneath the sprites; the opposite test near the end puts them on
    // top.
    if (spriteOverGuides())
        renderGuides(painter);
    glBeginDrawImage(painter);
    if (stageMode)
        setScreenClipping(true, painter);
    renderOnionSkin(painter);
    drawProviderSprites(painter);
    // The clip has to go before the overlays, since the window edges and rulers are not confined
    // to the screen.
    if (stageMode)
        setScreenClipping(false, painter);
    glEndDrawImage(painter);
    drawWindowEdges(painter);
    renderSpriteScalers(painter);
    if (contactOverCross())
        renderCross(painter);
    drawContactBoxes(painter);
    renderContactBoxSizers(painter);
    if (!contactOverCross())
        renderCross(painter);
    // Stage mode cuts the picture at the screen; otherwise a red outline, never thinner than 1,
    // marks where the screen would be.
    if (!stageMode && local.width() > 0 && local.height() > 0) {
        painter.setPen(QPen(QBrush(Qt::red), std::max(z.x(), 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(screenRect);
    }
    if (!spriteOverGuides())
        renderGuides(painter);
    renderRulers(painter);
}

void MGraphicsRenderer::prepareTextures()
{
    KV::SpriteProvider* provider = spriteProvider();
    if (!provider)
        return;
    // The returned textures are not kept: glRenderSprite asks for them again once drawing has
    // begun.
    for (unsigned i = 0; i < provider->count(); ++i)
        if (const KV::Sprite* sprite = provider->get(i).sprite)
            sprite->texture();
}

void MGraphicsRenderer::drawProviderSprites(QPainter& painter)
{
    if (!updateSprites())
        return;
    // Directly connected slots run here, before the first sprite is drawn.
    emit spritesUpdated();
    KV::SpriteProvider* provider = spriteProvider();
    // One pass per layer, with the provider's order kept inside a layer. A negative layer hides
    // the sprite, and anything above 2 is drawn in the last pass, so layer 5 shares it with layer
    // 2.
    for (int pass = 0; pass < 3; ++pass)
        for (unsigned i = 0; i < provider->count(); ++i) {
            auto& info = static_cast<SpriteInfo&>(provider->get(i));
            if (info.layer < 0 || std::min(info.layer, 2) != pass)
                continue;
            if (isOpenGL())
                glRenderSprite(info);
            else
                renderSprite(painter, info);
        }
    if (!isOpenGL())
        m_pixmaps.endFrame();
}

void MGraphicsRenderer::drawWindowEdges(QPainter& painter)
{
    const QRectF r = screenWindow();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QPointF z = currentZoomFactor();
    const int across = qRound(z.x());
    const int along = qRound(z.y());
    const double w = m_deviceSize.width();
    const double h = m_deviceSize.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::green));
    // The lines cross the whole view and not just the window's sides, which matches windowHitTest:
    // it compares a single coordinate per edge.
    painter.drawRect(QRectF(0, r.y(), w, across));
    painter.drawRect(QRectF(0, r.y() + r.height(), w, across));
    painter.drawRect(QRectF(r.x(), 0, along, h));
    painter.drawRect(QRectF(r.x() + r.width(), 0, along, h));
}

void MGraphicsRenderer::drawContactBoxes(QPainter& painter)
{
    for (const KV::ContactBoxCode::BoxType type : {KV::ContactBoxCode::Collision, KV::ContactBoxCode::Attack}) {
        const KV::ContactBoxesCode* shown = boxes(type);
        QColor colour;
        // Only box types with bit 4 set take the engine's default colour; for others the colour
        // stays an invalid QColor.
        if (shown && (shown->boxType() & 4)) {
            const MEngine* engine = MEngine::instance();
            colour = type == KV::ContactBoxCode::Collision ? engine->clsn2Default() : engine->clsn1Default();
        }
        renderContactBoxes(painter, type, colour, colour);
    }
}

void MGraphicsRenderer::setScreenClipping(bool enable, QPainter& painter)
{
    if (!isOpenGL()) {
        if (enable)
            painter.setClipRect(screenRect);
        else
            painter.setClipping(false);
        return;
    }
    if (enable)
        setScissor(screenRect);
    else if (glState(nullptr))
        glDisable(GL_SCISSOR_TEST);
}

void MGraphicsRenderer::setScissor(const QRectF& rect)
{
    if (!glState(nullptr))
        return;
    const double r = m_pixelRatio;
    const double h = m_deviceSize.height();
    const int x = qRound(rect.x() * r);
    // OpenGL measures the scissor from the bottom in physical pixels. With height 480 and ratio 2,
    // a rectangle at y 100 of height 200 starts at (480 - 300) * 2 = 360 and is 400 high.
    const int y = qRound((h - (rect.y() + rect.height())) * r);
    // Both edges are rounded and then subtracted, so rectangles that touch still touch in pixels.
    const int w = qRound((rect.x() + rect.width()) * r) - x;
    const int height = qRound((h - rect.y()) * r) - y;
    glEnable(GL_SCISSOR_TEST);
    // glScissor rejects negative sizes, so such a rectangle becomes an empty one that hides
    // everything.
    glScissor(x, y, std::max(w, 0), std::max(height, 0));
}

void MGraphicsRenderer::renderSprite(QPainter& painter, KV::SpriteProvider::Info& info)
{
    if (!info.sprite)
        return;
    static_cast<SpriteInfo&>(info).render(painter, m_pixmaps, palette, QPointF(origin()), currentZoomFactor(),
                                          viewRect, screenRect, stageMode);
}

void MGraphicsRenderer::glRenderSprite(KV::SpriteProvider::Info& base)
{
    auto& info = static_cast<SpriteInfo&>(base);
    if (!info.sprite)
        return;
    KV::Palette* drawn = info.drawnPalette(palette);
    const KV::Texture* paletteTexture = drawn ? drawn->texture() : nullptr;
    QRectF view = viewRect;
    const bool clipped = info.hasWindow();
    if (clipped) {
        const QPointF o(origin());
        const QPointF z = currentZoomFactor();
        // The sprite's window is limited to the screen even outside stage mode, and a window
        // wholly off the screen leaves an empty box.
        const QRectF box = QRectF(o.x() + info.window.x() * z.x(), o.y() + info.window.y() * z.y(),
                                  info.window.width() * z.x(), info.window.height() * z.y())
                               .intersected(screenRect);
        setScissor(box);
        // Culling now tests against the window, so a sprite outside its own window is dropped even
        // if it is on the screen.
        view = toDeviceCoordinates(box, m_deviceSize);
    }
    QPointF start = info.screenPosition;
    const QPoint extra = info.isTiled() ? info.tileCount(start, screenRect.topLeft(), screenRect.size(), nullptr)
                                        : QPoint(0, 0);
    const QMatrix4x4 model = info.placement(start);
    const KV::Texture* image = info.sprite->texture();
    const bool built = info.isTiled()
                           ? glRenderPacketTiled(info.packet, extra, info.tileSpacing, model, image, paletteTexture, 0)
                           : glRenderPacket(info.packet, model, image, paletteTexture, 0, info.parallaxScale,
                                            info.parallaxPivot);
    if (built && !glCullRenderPacket(info.packet, view)) {
        // Only a packet with exactly four texture coordinates, a single quad, can be given the
        // slanted mapping.
        if (!info.hasNeutralParallax() && info.packet.texCoords.size() == 4) {
            // A scale of zero or less counts as 1, which also keeps the division below from
            // dividing by zero.
            const float top = info.parallaxTopScale > 0 ? info.parallaxTopScale : 1.0f;
            const float bottom = info.parallaxBottomScale > 0 ? info.parallaxBottomScale : 1.0f;
            float q = top / bottom;
            if (info.parallaxScale != 0)
                q /= info.parallaxScale;
            const QPointF extent = image->texCoordScale();
            const float sx = float(extent.x());
            const float ty = float(extent.y());
            const float topOffset = 2 * info.parallaxTopOffset;
            const float bottomOffset = 2 * info.parallaxBottomOffset;
            // Top corners first, then bottom. With top 1, bottom 2, no offsets and parallaxScale
            // 1, q is 0.5: the top runs from 0 to 1, the bottom from -0.25 to 0.75. Divided by the
            // q stored as fourth value, the bottom spans -0.5 to 1.5, before sx is applied.
            info.packet.texCoords = {{(1 - top - topOffset) / 2 * sx, 0, 0, 1},
                                     {(1 + top - topOffset) / 2 * sx, 0, 0, 1},
                                     {(1 - bottom - bottomOffset) / 2 * q * sx, ty, 0, q},
                                     {(1 + bottom - bottomOffset) / 2 * q * sx, ty, 0, q}};
        }
        info.packet.mask = info.transparent;
        // Comes before the draw because it also sets the packet's opacity for blend mode 1.
        glSetSpriteBlend(info);
        glDrawImage(info.packet);
    }
    if (!clipped)
        return;
    // The sprite's window replaced the screen's scissor. Without this, later sprites would be cut
    // at that window; culled sprites have to come through here too.
    if (stageMode)
        setScissor(screenRect);
    else
        glDisable(GL_SCISSOR_TEST);
}

void MGraphicsRenderer::glSetSpriteBlend(SpriteInfo& info)
{
    if (info.blendMode == 0) {
        // With no blend mode, only image formats from 5 up are blended, by their own alpha; the
        // others overwrite what is beneath.
        const bool blended = info.sprite->imageInformation().format >= 5;
        glSetBlend(blended);
        if (blended) {
            glSetBlendEquation(Add);
            glSetBlendFunction(SrcAlpha, OneMinusSrcAlpha);
        }
        return;
    }
    const auto source = float(info.sourceAlpha);
    glSetBlend(true);
    glSetBlendFunction(SrcAlpha, ConstantAlpha);
    // ConstantAlpha reads the last value, so the background is weighted by destinationAlpha.
    glBlendColor(source, source, source, float(info.destinationAlpha));
    if (info.blendMode != 1) {
        // Every mode other than 0 and 1 subtracts the sprite from the background.
        glSetBlendEquation(ReverseSubtract);
        return;
    }
    info.packet.opacity = source;
    glSetBlendEquation(Add);
    const double sum = info.sourceAlpha + info.destinationAlpha;
    // With alphas such as 0.3 and 0.7 this is plain transparency, so the background is weighted by
    // the fragment's alpha instead. A fragment of alpha 0 then leaves it untouched, where the
    // constant 0.7 would darken it.
    if (sum >= 0.999 && sum <= 1.001)
        glSetBlendFunction(SrcAlpha, OneMinusSrcAlpha);
}

// Rebuilds only what changed: the image when the sprite pointer differs, the colour table when the
// palette or the effect does. A sprite edited in place under the same pointer and palette keeps
// its cached picture.
bool MGraphicsRenderer::refreshOnionImage(const KV::Sprite* sprite, OnionEffect effect)
{
    const bool changed = sprite != onionSprite;
    if (changed) {
        onionImageInfo = sprite->imageInformation();
        const auto* own = dynamic_cast<const MSprite*>(sprite);
        onionImage = own ? own->image(MSprite::NoPalette) : sprite->image();
        if (onionImage.depth() == 32)
            onionImage = onionImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // onionSprite is not updated on this way out, so the next repaint tries to load the image
        // again.
        if (onionImage.isNull())
            return false;
    }
    const auto* own = dynamic_cast<const MSprite*>(sprite);
    auto* assigned = dynamic_cast<MPalette*>(sprite->palette());
    KV::Palette* remapped = own && own->owner() && assigned ? own->owner()->paletteList()->remapped(assigned)
                                                            : sprite->palette();
    if (remapped != onionPalette || int(effect) != onionEffectCache) {
        if (!remapped) {
            onionColorTable.clear();
        } else if (effect == None) {
            onionColorTable = remapped->colorTable();
        } else {
            KV::RGBA colours[256];
            // A palette that cannot deliver its colours is drawn as opaque black.
            if (!remapped->colors(colours))
                std::fill(std::begin(colours), std::end(colours), KV::RGBA(0, 0, 0, 255));
            // Effects 1 to 3 pick entries 0 to 2, so effect 2 is the lighter one; the clamp keeps
            // larger values inside the table.
            KV::PaletteObject(colours).applyEffect(s_onionEffects[std::clamp(int(effect), 1, 3) - 1], nullptr);
            onionColorTable.resize(256);
            for (int i = 0; i < 256; ++i)
                onionColorTable[i] = colours[i].toArgb();
        }
        onionPalette = remapped;
        onionEffectCache = int(effect);
    }
    // A newly loaded image needs the table even if palette and effect are the same as before, as
    // the cached table was never applied to it.
    if (changed || !onionColorTable.isEmpty())
        onionImage.setColorTable(onionColorTable);
    onionSprite = sprite;
    return true;
}

void MGraphicsRenderer::renderOnionSkinSprite(QPainter& painter, const KV::Sprite* sprite, QPointF position,
                                              QPointF offset, QSizeF size, float opacity, OnionEffect effect)
{
    if (!sprite || !refreshOnionImage(sprite, effect) || onionImageInfo.width == 0 || onionImageInfo.height == 0)
        return;
    const double iw = onionImageInfo.width;
    const double ih = onionImageInfo.height;
    double w = size.width();
    double h = size.height();
    painter.save();
    if (!onionFrame) {
        painter.translate(position + offset);
    } else {
        const double xs = onionFrame->scaleX();
        const double ys = onionFrame->scaleY();
        double ox = offset.x() * xs;
        double oy = offset.y() * ys;
        w *= xs;
        h *= ys;
        if (onionFrame->flipFlag(KV::FrameCode::Horizontal)) {
            // A negative width draws leftwards, so the start moves to the far side first. Offset
            // -29 with width 40 starts at 11 and runs back to -29, covering the same span
            // mirrored.
            ox += w;
            w = -w;
        }
        if (onionFrame->flipFlag(KV::FrameCode::Vertical)) {
            oy += h;
            h = -h;
        }
        // The frame's offset is in image pixels and is scaled by the displayed size. Moving there
        // before the rotation makes the sprite turn about its axis and not about its corner.
        painter.translate(position.x() + onionFrame->offsetX() * size.width() / iw,
                          position.y() + onionFrame->offsetY() * size.height() / ih);
        // QPainter turns clockwise for positive angles; the minus makes a positive frame angle
        // turn the other way.
        painter.rotate(-onionFrame->angle());
        painter.translate(ox, oy);
    }
    painter.scale(w / iw, h / ih);
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(0, 0), onionImage);
    painter.setOpacity(1);
    painter.restore();
}

void MGraphicsRenderer::glRenderOnionSkinSprite(const KV::Sprite* sprite, QPointF position, QPointF offset,
                                                QSizeF size, float opacity, OnionEffect effect)
{
    if (!sprite)
        return;
    const KV::ImageInfo image = sprite->imageInformation();
    if (image.width == 0 || image.height == 0)
        return;
    const float sx = float(size.width() / image.width);
    const float sy = float(size.height() / image.height);
    QMatrix4x4 model;
    bool built;
    if (!onionFrame) {
        model.translate(float(position.x() + offset.x()), float(position.y() + offset.y()));
        model.scale(sx, sy);
        const KV::Texture* own = sprite->palette() ? sprite->palette()->texture() : nullptr;
        built = glRenderPacket(onionPacket, model, sprite->texture(), own, 0, 1.0f, 0.5f);
    } else {
        const auto xs = float(onionFrame->scaleX());
        const auto ys = float(onionFrame->scaleY());
        model.translate(float(onionFrame->offsetX()) * sx + float(position.x()),
                        float(onionFrame->offsetY()) * sy + float(position.y()));
        model.rotate(float(-onionFrame->angle()), 0, 0, 1);
        // The scaled offset is cut to whole units, towards zero: -14.5 becomes -14.
        model.translate(std::trunc(float(offset.x()) * xs), std::trunc(float(offset.y()) * ys));
        model.scale(sx * xs, sy * ys);
        const auto* own = dynamic_cast<const MSprite*>(sprite);
        auto* assigned = dynamic_cast<MPalette*>(sprite->palette());
        KV::Palette* remapped = own && own->owner() && assigned ? own->owner()->paletteList()->remapped(assigned)
                                                                : sprite->palette();
        // Flips travel as packet flags here, so the offset needs no shift as in the QPainter path.
        built = glRenderPacket(onionPacket, model, sprite->texture(), remapped ? remapped->texture() : nullptr,
                               quint8(onionFrame->flipFlags()), 1.0f, 0.5f);
        if (built) {
            glSetBlend(true);
            glSetBlendEquation(Add);
            glSetBlendFunction(SrcAlpha, OneMinusSrcAlpha);
        }
    }
    if (!built || glCullRenderPacket(onionPacket, viewRect))
        return;
    onionPacket.opacity = opacity;
    // The effect is handed on with the packet; this path never touches the cached onion image or
    // its colour table.
    onionPacket.effect = quint8(effect);
    glDrawImage(onionPacket);
}

MGraphicsRenderer::SpriteInfo* MGraphicsRenderer::selectedSpriteInfo() const
{
    KV::SpriteProvider* provider = spriteProvider();
    const int index = selectedSprite();
    // The selection may be none (negative) or lie past the end of a provider that has since
    // shrunk; both give null.
    if (!provider || index < 0 || unsigned(index) >= provider->count())
        return nullptr;
    return &static_cast<SpriteInfo&>(provider->get(unsigned(index)));
}

void MGraphicsRenderer::spriteSelectionChanged()
{
    const SpriteInfo* selected = selectedSpriteInfo();
    const QSize local = stageInfo.localSize;
    if (!selected)
        window = QRectF(0, 0, 0, 0);
    else if (selected->hasWindow())
        window = selected->window;
    else
        window = QRectF(-(local.width() / 2), 0, local.width(), local.height());
}

void MGraphicsRenderer::keyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    KV::GraphicsRenderer::keyPressed(key, modifiers, autoRepeat);
    if (modifiers == Qt::ControlModifier || !stageMode)
        return;
    const int step = cameraStep(modifiers);
    double x = camera.x();
    double y = camera.y();
    if (key == Qt::Key_Left)
        x -= step;
    else if (key == Qt::Key_Right)
        x += step;
    else if (key == Qt::Key_Up)
        y += step;
    else if (key == Qt::Key_Down)
        y -= step;
    // The limits apply after any key, not just the arrows. The vertical bounds are negated: a
    // boundHigh of -25 at scale 1 lets y rise to 25. If bounds cross, the one applied last wins,
    // right for x and low for y.
    x = std::max(x, stageInfo.boundLeft * stageInfo.xScale);
    x = std::min(x, stageInfo.boundRight * stageInfo.xScale);
    y = std::min(y, -stageInfo.boundHigh * stageInfo.yScale);
    y = std::max(y, -stageInfo.boundLow * stageInfo.yScale);
    // Compared after the limits, so pushing against a bound causes no repaint.
    const bool moved = !sameCoordinate(x, camera.x()) || !sameCoordinate(y, camera.y());
    camera = QPointF(x, y);
    if (moved)
        update();
}

void MGraphicsRenderer::mousePressed(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (window.width() > 0 && window.height() > 0) {
        const int edge = windowHitTest(point, screenWindow());
        // A press on an edge starts a drag with any button, and the base class does not see it.
        if (edge != 0) {
            dragEdge = edge;
            dragPoint = point;
            return;
        }
    }
    KV::GraphicsRenderer::mousePressed(point, button, modifiers);
}

void MGraphicsRenderer::mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers)
{
    if (dragEdge != 0) {
        dragWindowEdge(point);
        return;
    }
    const int edge = window.width() > 0 && window.height() > 0 ? windowHitTest(point, screenWindow()) : 0;
    if (edge == 0) {
        KV::GraphicsRenderer::mouseMoved(point, modifiers);
        return;
    }
    QWidget* view = widget();
    if (!view)
        return;
    if (modifiers == Qt::ControlModifier)
        view->setCursor(Qt::OpenHandCursor);
    else
        view->setCursor(edge == 2 || edge == 4 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

void MGraphicsRenderer::dragWindowEdge(QPoint point)
{
    const QPointF z = currentZoomFactor();
    // Mouse pixels become window units: at zoom 2, a move of 10 changes the edge by 5.
    const QPointF d((point.x() - dragPoint.x()) / z.x(), (point.y() - dragPoint.y()) / z.y());
    const QRectF r = screenWindow();
    double x = window.x();
    double y = window.y();
    double w = window.width();
    double h = window.height();
    // An edge stops following once the pointer passes the opposite one. For left and top, position
    // and size change together so that the far edge stays put.
    if (dragEdge == 1 && point.x() < r.x() + r.width()) {
        x += d.x();
        w -= d.x();
    } else if (dragEdge == 3 && point.x() > r.x()) {
        w += d.x();
    } else if (dragEdge == 2 && point.y() < r.y() + r.height()) {
        y += d.y();
        h -= d.y();
    } else if (dragEdge == 4 && point.y() > r.y()) {
        h += d.y();
    }
    window = QRectF(x, y, w, h);
    // The sprite gets whole numbers while `window` keeps the fractions. At zoom 4 a pixel is worth
    // 0.25, and rounding the working copy each time would swallow slow drags.
    if (SpriteInfo* selected = selectedSpriteInfo())
        selected->window = QRectF(qRound(x), qRound(y), qRound(x + w) - qRound(x), qRound(y + h) - qRound(y));
    // Each move is measured from the previous one, so the starting point advances even when the
    // edge did not.
    dragPoint = point;
    update();
}

void MGraphicsRenderer::mouseReleased(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (dragEdge == 0) {
        KV::GraphicsRenderer::mouseReleased(point, button, modifiers);
        return;
    }
    dragEdge = 0;
    // QRect's corner constructor includes the bottom right pixel, hence the -1. An x of 10.4 with
    // width 20 gives 10 to 29, which is 20 wide.
    const QRect rounded(QPoint(qRound(window.x()), qRound(window.y())),
                        QPoint(qRound(window.x() + window.width()) - 1, qRound(window.y() + window.height()) - 1));
    // Sent once, on release; during the drag only the sprite's own window follows.
    emit windowChanged(selectedSprite(), rounded);
}
