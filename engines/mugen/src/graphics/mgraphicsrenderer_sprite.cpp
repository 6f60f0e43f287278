/*
 * Paints one sprite record with QPainter. render() refreshes the record's shared pixmaps, clips to
 * its window if it has one, finds how many tiled copies cover the screen, sets the placement
 * matrix and paints the copies that meet the view through drawImage(). The refresh has to come
 * first, because drawImage() reads the pixmaps it stored in `cache`. Tile sizes and visibility
 * tests are in screen pixels, but the copies are painted in the sprite's own units under the
 * matrix.
 */
#include "mgraphicsrenderer.h"

#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprite.h"
#include "media/msprites.h"

#include "kv/media/palette.h"
#include "kv/media/sprite.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double tinyLength = 1e-12;

// Extra copies along one axis, moving `start` back for endless tiling from the area's edge.
int axisTiles(int count, double& start, double offset, double size, double areaPos, double areaSize)
{
    double edge = start + offset;
    // A count of 0 or above 1 is finite: 3 gives 2 extra copies. A count of 1 repeats endlessly
    // both ways, a negative one only onward from the start.
    if (count != 1 && count >= 0)
        return count > 1 ? count - 1 : 0;
    if (count == 1 && std::abs(edge - areaPos) > tinyLength) {
        // Shifts by whole tiles, so the pattern stays in phase: with edge 50, area 0 to 100 and
        // size 20, k is 3, the edge becomes -10 and 5 extra copies follow.
        const double k = std::ceil((edge - areaPos) / size);
        start -= k * size;
        edge -= k * size;
    }
    return std::max(int(std::ceil((areaPos + areaSize - edge) / size)) - 1, 0);
}

} // namespace

bool MGraphicsRenderer::RasterSpritePix::refresh(const SpriteInfo& spriteInfo, KV::Palette* drawn,
                                                 MSpritePixmaps& cache)
{
    if (!spriteInfo.sprite) {
        const bool had = pixmaps != nullptr;
        key = MSpritePixmaps::Key();
        pixmaps.reset();
        return had;
    }
    MSpritePixmaps::Key now = MSpritePixmaps::keyOf(spriteInfo.sprite, drawn, spriteInfo.warp());
    // Looked up on every paint, even when nothing changed: the lookup marks the entry as drawn in
    // this frame, which keeps endFrame() from dropping it.
    std::shared_ptr<const MSpritePixmaps::Pixmaps> found = cache.pixmaps(now);
    const bool changed = found != pixmaps;
    key = now;
    pixmaps = std::move(found);
    return changed;
}

MSpritePixmaps::Warp MGraphicsRenderer::SpriteInfo::warp() const
{
    MSpritePixmaps::Warp w;
    w.topScale = parallaxTopScale;
    w.bottomScale = parallaxBottomScale;
    w.topOffset = parallaxTopOffset;
    w.bottomOffset = parallaxBottomOffset;
    w.scale = parallaxScale;
    w.pivot = parallaxPivot;
    return w;
}

bool MGraphicsRenderer::SpriteInfo::hasNeutralParallax() const
{
    return warp().isNeutral();
}

KV::Palette* MGraphicsRenderer::SpriteInfo::drawnPalette(KV::Palette* forced) const
{
    KV::Palette* chosen = forced ? forced : sprite->palette();
    const auto* own = dynamic_cast<const MSprite*>(sprite);
    auto* mine = dynamic_cast<MPalette*>(chosen);
    // The remap table applies only to the plug-in's own sprite and palette types, and only when
    // the sprite has an owner.
    if (!own || !mine || !own->owner())
        return chosen;
    return own->owner()->paletteList()->remapped(mine);
}

QMatrix4x4 MGraphicsRenderer::SpriteInfo::placement(QPointF at) const
{
    const QPointF units = viewOffset;
    const bool flipX = flipFlags & 1;
    const bool flipY = flipFlags & 2;
    const KV::ImageInfo image = sprite ? sprite->imageInformation() : KV::ImageInfo();
    // A flip mirrors the image within the span it already covers: with offset -10, width 30 and
    // scale 2, both cases span -20 to 40, but flipped the left edge lands on 40.
    const QPointF flipped(flipX ? units.x() + image.width : -units.x(), flipY ? units.y() + image.height : -units.y());
    // Each call multiplies on the right, so a point goes through the steps from last to first:
    // offset, flipped scale, shear, rotation, element scale, position.
    QMatrix4x4 m;
    m.translate(float(at.x()), float(at.y()));
    m.scale(float(elementScale.x()), float(elementScale.y()));
    m.rotate(float(-angle), 0, 0, 1);
    if (std::abs(shear) > 1e-5f) {
        QMatrix4x4 sheared;
        sheared(0, 1) = shear;
        m *= sheared;
    }
    m.scale(float(flipX ? -screenScale.x() : screenScale.x()), float(flipY ? -screenScale.y() : screenScale.y()));
    m.translate(float(-flipped.x()), float(-flipped.y()));
    return m;
}

QPoint MGraphicsRenderer::SpriteInfo::tileCount(QPointF& start, QPointF areaPos, QSizeF areaSize,
                                                QSizeF* tileSize) const
{
    const QSizeF size(tileSpacing.width() * screenScale.x(), tileSpacing.height() * screenScale.y());
    if (tileSize)
        *tileSize = size;
    // axisTiles() divides by the size, so a zero spacing on either axis turns tiling off on both
    // and leaves `start` as it was.
    if (std::abs(size.width()) < tinyLength || std::abs(size.height()) < tinyLength)
        return QPoint(0, 0);
    double x = start.x();
    double y = start.y();
    const int extraX = axisTiles(tiling.x(), x, screenOffset.x(), size.width(), areaPos.x(), areaSize.width());
    const int extraY = axisTiles(tiling.y(), y, screenOffset.y(), size.height(), areaPos.y(), areaSize.height());
    start = QPointF(x, y);
    return QPoint(extraX, extraY);
}

void MGraphicsRenderer::SpriteInfo::drawImage(QPainter& p, QPoint at) const
{
    using Form = MSpritePixmaps::Pixmaps::Form;
    const MSpritePixmaps::Pixmaps& drawn = *cache.pixmaps;
    const QPixmap& image = drawn.form(transparent ? Form::Transparent : Form::Opaque);
    if (blendMode == 0) {
        p.drawPixmap(at, image);
        return;
    }
    // Additive: black through the alpha mask first scales the background by destinationAlpha, then
    // the sprite is added times sourceAlpha. With both 0.5, background 200 and sprite 100 give 100
    // + 50 = 150.
    if (blendMode == 1) {
        if (destinationAlpha < 1) {
            p.setOpacity(1 - destinationAlpha);
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            const QPixmap& alpha = drawn.form(Form::Alpha);
            if (alpha.isNull())
                p.fillRect(QRect(at, image.size()), Qt::black);
            else
                p.drawPixmap(at, alpha);
        }
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setOpacity(sourceAlpha);
        p.drawPixmap(at, image);
        p.setOpacity(1);
    } else {
        // Subtractive, held at zero: Lighten leaves max(background, sprite) and Difference takes
        // the sprite off it. 200 and 50 give 150; 30 and 50 give 0.
        p.setCompositionMode(QPainter::CompositionMode_Lighten);
        p.drawPixmap(at, image);
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.drawPixmap(at, image);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void MGraphicsRenderer::SpriteInfo::render(QPainter& p, MSpritePixmaps& pixmaps, KV::Palette* forced, QPointF origin,
                                           QPointF zoom, QRectF view, QRectF screen, bool stage)
{
    // Runs before the null check so that a record that lost its sprite also lets go of its old
    // pixmaps.
    cache.refresh(*this, sprite ? drawnPalette(forced) : nullptr, pixmaps);
    if (!sprite || cache.isNull())
        return;
    const bool clipped = hasWindow();
    if (clipped) {
        view = QRectF(origin.x() + window.x() * zoom.x(), origin.y() + window.y() * zoom.y(),
                      window.width() * zoom.x(), window.height() * zoom.y())
                   .intersected(screen);
        // Set while no world transform is active, so the rectangle is not scaled or rotated; the
        // transform is likewise reset before the clip is restored below.
        p.setClipRect(view, Qt::ReplaceClip);
    }
    QPointF start = screenPosition;
    QSizeF tile;
    const QPoint extra = isTiled() ? tileCount(start, screen.topLeft(), screen.size(), &tile) : QPoint(0, 0);
    p.setWorldTransform(placement(start).toTransform());
    const QPointF step(tileSpacing.width(), tileSpacing.height());
    for (int j = 0; j <= extra.y(); ++j)
        for (int i = 0; i <= extra.x(); ++i) {
            const QRectF onScreen(start + screenOffset + QPointF(i * tile.width(), j * tile.height()), screenSize);
            // The product is rounded, not the step, so errors do not add up: a spacing of 10.4
            // puts copies at 0, 10, 21 and 31.
            if (onScreen.normalized().intersects(view))
                drawImage(p, QPoint(qRound(step.x() * i), qRound(step.y() * j)));
        }
    p.resetTransform();
    if (!clipped)
        return;
    if (stage)
        p.setClipRect(screen);
    else
        p.setClipping(false);
}
