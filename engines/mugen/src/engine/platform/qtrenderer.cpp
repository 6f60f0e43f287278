/*
 * Draws sprites, rectangles, lines and points with the QPainter held in
 * MGraphicsSystem::m_painter. For a sprite, palette and effect first become a colour table or
 * changed pixels, then the transform is set, the image is warped if the packet asks for it, and
 * composition modes do the blending. Adding takes two passes, one that darkens the destination and
 * a Plus; subtracting is Lighten followed by Difference. Blending code has to put the mode back to
 * SourceOver, since plain drawing uses whatever mode is set, while the transform is set anew
 * before drawing and may be left as it is.
 */
#include "qtrenderer.h"

#include "engine/platform/mpalette.h"
#include "engine/platform/msprite.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

QColor opaque(MColor c)
{
    return QColor(int(mRed(c)), int(mGreen(c)), int(mBlue(c)));
}

// The game's view on the widget.
QTransform viewTransform()
{
    const float zoom = MGraphicsSystem::m_zoomLvl;
    QTransform transform;
    transform.scale(double(MGraphicsSystem::m_viewScale.x * zoom), double(MGraphicsSystem::m_viewScale.y * zoom));
    return transform;
}

void resetTransform(QPainter* painter)
{
    painter->setTransform(viewTransform());
}

// Both corners belong to the rectangle, hence the + 1: x1 = 3 and x2 = 5 give a width of 3.
// Corners in swapped order give the same result.
QRect pixelRect(MRect r)
{
    return QRect(std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::abs(r.x2 - r.x1) + 1, std::abs(r.y2 - r.y1) + 1);
}

// Multiplies the destination by `multiply`, then composes the source colour with `mode`.
void blendedRect(MRect r, QColor source, QColor multiply, QPainter::CompositionMode mode, bool filled)
{
    QPainter* painter = MGraphicsSystem::m_painter;
    resetTransform(painter);
    const QRect rect = pixelRect(r);
    // Overlapping pieces would blend a pixel twice, so the side edges of an outline leave the
    // corners to the top and bottom ones.
    auto paint = [&](QColor colour) {
        if (filled) {
            painter->fillRect(rect, colour);
            return;
        }
        // An outline of one-pixel rectangles covers exactly the rectangle's border pixels.
        const QRect edges[4] = {QRect(rect.left(), rect.top(), rect.width(), 1),
                                QRect(rect.left(), rect.bottom(), rect.width(), 1),
                                QRect(rect.left(), rect.top() + 1, 1, std::max(rect.height() - 2, 0)),
                                QRect(rect.right(), rect.top() + 1, 1, std::max(rect.height() - 2, 0))};
        for (const QRect& edge : edges) {
            if (!edge.isEmpty() && (edge.top() != rect.bottom() || rect.height() > 1))
                painter->fillRect(edge, colour);
        }
    };
    painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    paint(multiply);
    painter->setCompositionMode(mode);
    paint(source);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Lighten leaves max(d, s) and Difference then takes s away, which gives d - s held at 0. With s =
// 150, a destination of 200 stays 200 and becomes 50, while 100 is raised to 150 and becomes 0.
// The order of the two passes matters, and multiplying by white changes nothing.
void subtractRect(MRect r, MColor c, bool filled)
{
    blendedRect(r, opaque(c), Qt::white, QPainter::CompositionMode_Lighten, filled);
    blendedRect(r, opaque(c), Qt::white, QPainter::CompositionMode_Difference, filled);
}

// Gives destination * dstAlpha / 255 + colour * srcAlpha / 255, with the sum held at 255 by Plus.
// Weights outside 0 to 255 are clamped first; a channel of 200 at srcAlpha 128 adds 100.
void addRect(MRect r, MColor c, int srcAlpha, int dstAlpha, bool filled)
{
    const int s = std::min(std::max(srcAlpha, 0), 255);
    const int d = std::min(std::max(dstAlpha, 0), 255);
    // The source weight scales the colour itself, the destination weight the multiply pass.
    const QColor source(int(mRed(c)) * s / 255, int(mGreen(c)) * s / 255, int(mBlue(c)) * s / 255);
    blendedRect(r, source, QColor(d, d, d), QPainter::CompositionMode_Plus, filled);
}

// Computes (x + add) * mul / 255, held to 0 to 255. 65279 is the largest product whose quotient is
// still 255, as 65280 / 255 is 256. A multiplier of 256 with no add keeps the channel: 100 gives
// 25600 / 255 = 100, and 255 reaches the clamp. The wide product keeps large adds and multipliers
// from overflowing.
int channel(int x, int add, int mul)
{
    const long long product = (static_cast<long long>(x) + add) * mul;
    if (product > 65279)
        return 255;
    return product < 0 ? 0 : int(product / 255);
}

// Mixes the channel with its grey: v = 256 keeps x and v = 0 gives the grey. With x = 200, grey =
// 100 and v = 128 the result is (25600 + 12800) >> 8 = 150.
int balanced(int x, int grey, int v)
{
    return (x * v + grey * (256 - v)) >> 8;
}

// The weights are 5/16, 7/16 and 4/16 and add up to one, so a grey colour keeps its value: 100,
// 100, 100 gives 31.25 + 43.75 + 25 = 100.
int greyOf(int r, int g, int b)
{
    return std::min(int(float(r) * 0.3125f + float(g) * 0.4375f + float(b) * 0.25f), 255);
}

// True-colour pixels changed in place, premultiplied: adds are weighted by the alpha.
void applyToPixels(QImage& image, const MPalFXInfo& effect, int sign)
{
    const int v = effect.color;
    const int adds[3] = {sign * effect.addR, sign * effect.addG, sign * effect.addB};
    const int muls[3] = {effect.mulR, effect.mulG, effect.mulB};
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            int ch[3] = {qRed(p), qGreen(p), qBlue(p)};
            if (v != 256) {
                const int grey = greyOf(ch[0], ch[1], ch[2]);
                for (int& c : ch)
                    c = balanced(c, grey, v);
            }
            // An add of 100 becomes 50 at alpha 128 and 0 at alpha 0, so a fully transparent
            // pixel, whose premultiplied channels are 0, is not tinted.
            for (int i = 0; i < 3; ++i)
                ch[i] = channel(ch[i], adds[i] * a / 255, muls[i]);
            line[x] = qRgba(ch[0], ch[1], ch[2], a);
        }
    }
}

// The sprite's painter transform, from the outer frame in.
void spriteTransform(QPainter* painter, const MSprite& sprite, const MRenderPacket& packet)
{
    // Bit 0 of a flip mirrors horizontally and bit 1 vertically. The sprite's own flip goes with
    // the inner scale, the outer flip with the outer scale, on the other side of the rotation.
    const float fh1 = (packet.flip & 1) ? -1.0f : 1.0f;
    const float fv1 = (packet.flip & 2) ? -1.0f : 1.0f;
    const float fh2 = (packet.outerFlip & 1) ? -1.0f : 1.0f;
    const float fv2 = (packet.outerFlip & 2) ? -1.0f : 1.0f;
    // Composed apart and set once: each step on the painter would update its engine.
    QTransform transform = viewTransform();
    // The sign of the product tells whether the sprite ends up mirrored: two mirrorings cancel,
    // such as a flip together with a negative scale. The shift of just under one unit comes before
    // the position and rotation, so it runs along the view's axis and not the sprite's.
    if (fh1 * fh2 * packet.scaleX * packet.outerScaleX < 0)
        transform.translate(0.99999899, 0);
    if (fv1 * fv2 * packet.scaleY * packet.outerScaleY < 0)
        transform.translate(0, 0.99999899);
    transform.translate(double(packet.posX), double(packet.posY));
    transform.scale(double(fh2 * packet.outerScaleX), double(fv2 * packet.outerScaleY));
    transform.rotate(double(-packet.angleZ));
    transform.shear(double(packet.shearX), double(packet.shearY));
    transform.scale(double(fh1 * packet.scaleX), double(fv1 * packet.scaleY));
    // QTransform applies the step added last to a point first. The sprite's axis therefore moves
    // to the origin before the scaling, shear and rotation, which all act around it, and the
    // position comes after them. Reordering these calls changes the picture.
    transform.translate(-sprite.m_axis.x, -sprite.m_axis.y);
    painter->setTransform(transform);
}

// Whether the parallax warp leaves the image as it is.
bool flatWarp(float texScaleTop, float texScaleBottom, float texOffsetTop, float texOffsetBottom, float topScale,
              float topAnchor)
{
    // The comparisons are exact, so a slightly different value takes the full warp. drawSprite
    // relies on this test too: a premultiplied copy is not warped and may stand in for the image
    // just when the warp would do nothing.
    return texScaleTop == 1 && texScaleBottom == 1 && texOffsetTop == 0 && texOffsetBottom == 0 && topScale == 1
        && topAnchor == 0.5f;
}

// The colour table of an indexed sprite under a palette effect into table (256 entries).
void effectColors(const std::uint32_t* colors, unsigned count, const MPalFXInfo& effect, bool invertAdds,
                  QRgb* table)
{
    const int sign = invertAdds ? -1 : 1;
    const int v = effect.color;
    const int adds[3] = {sign * effect.addR, sign * effect.addG, sign * effect.addB};
    const int muls[3] = {effect.mulR, effect.mulG, effect.mulB};
    const unsigned used = std::min(count, 256u);
    // The shortcut gives what the full path would, because channel() with no add and a multiplier
    // of 256 returns its input, and a balance of 256 skips the grey mix.
    const bool plain = v == 256 && adds[0] == 0 && adds[1] == 0 && adds[2] == 0 && muls[0] == 256 && muls[1] == 256
        && muls[2] == 256;
    // Without an effect every channel stays as it is: only red and blue change places.
    for (unsigned i = 0; plain && i < used; ++i)
        table[i] = QtEffectTables::swapRedBlue(colors[i]);
    for (unsigned i = 0; !plain && i < used; ++i) {
        const std::uint32_t c = colors[i];
        int ch[3] = {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
        if (v != 256) {
            const int grey = greyOf(ch[0], ch[1], ch[2]);
            for (int& x : ch)
                x = balanced(x, grey, v);
        }
        for (int k = 0; k < 3; ++k)
            ch[k] = channel(ch[k], adds[k], muls[k]);
        // The channels were taken with red from the low byte and go back with red in bits 16 to
        // 23, which is Qt's order. Alpha passes through untouched by the effect.
        table[i] = (c & 0xFF000000u) | QRgb(ch[0]) << 16 | QRgb(ch[1]) << 8 | QRgb(ch[2]);
    }
    // Pixels may hold indices past the palette's end; with 16 colours an index of 200 finds a
    // transparent entry here.
    std::fill(table + used, table + 256, 0u);
}

// A copy drawn where its visible part falls, a pixel wider on each side: the clip keeps Qt from
// blending the transparent rest, and leaves every pixel the texel it takes.
void drawVisiblePart(QPainter* painter, const QtSpriteCopy& copy, const QRectF& target, const QRectF& source)
{
    // An empty visible part means there is nothing to draw, and an empty source would make the
    // divisions below divide by zero.
    if (copy.visible.isEmpty() || source.isEmpty())
        return;
    const QTransform transform = painter->transform();
    // Clipping gains nothing when the whole image is visible. Under rotation or shear the mapped
    // part is no longer an upright rectangle, so the image is drawn without the clip.
    if (copy.visible == copy.image.rect() || transform.type() > QTransform::TxScale) {
        painter->drawImage(target, copy.image, source);
        return;
    }
    const double sx = target.width() / source.width();
    const double sy = target.height() / source.height();
    // Carries the visible box from image pixels to target units: with a source 50 wide, a target
    // 100 wide and both starting at 0, a box starting at pixel 10 starts at 20.
    const QRectF part(target.x() + (copy.visible.x() - source.x()) * sx, target.y() + (copy.visible.y() - source.y()) * sy,
                      copy.visible.width() * sx, copy.visible.height() * sy);
    painter->save();
    // The clip is worked out in device pixels, so it is set under the identity transform and the
    // sprite's transform is put back for the drawing. Intersecting keeps the clip already in
    // force, and restore() brings that one back.
    painter->setTransform(QTransform());
    painter->setClipRect(transform.mapRect(part).toAlignedRect().adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    painter->setTransform(transform);
    painter->drawImage(target, copy.image, source);
    painter->restore();
}

// The part of the bitmap the sprite shows.
QRectF sourceRect(const MSprite& sprite, const QImage& image)
{
    // The coordinates are fractions in the order left, top, right, bottom: 0, 0, 0.5, 1 on a
    // bitmap 64 wide selects its left 32 columns.
    const float* t = sprite.m_texCoords;
    const double w = image.width();
    const double h = image.height();
    return QRectF(double(t[0]) * w, double(t[1]) * h, double(t[2] - t[0]) * w, double(t[3] - t[1]) * h);
}

// The sprite's shape in black, for darkening the destination under it.
QImage shapeOf(const QImage& image)
{
    if (image.format() == QImage::Format_Indexed8) {
        QImage shape = image;
        QVector<QRgb> table = image.colorTable();
        // Black that keeps its alpha lets Multiply darken the destination in step with the
        // sprite's coverage; transparent pixels leave it unchanged.
        for (QRgb& c : table)
            c &= 0xFF000000u;
        shape.setColorTable(table);
        return shape;
    }
    QImage shape = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < shape.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x)
            line[x] &= 0xFF000000u;
    }
    return shape;
}

// The image with its colours (premultiplied) scaled by weight; alpha kept.
QImage weighted(const QImage& image, float weight)
{
    // Weights of 1 and above return the image unchanged, so weighting cannot brighten it.
    if (weight >= 1.0f)
        return image;
    // Negative weights count as 0 and the result is rounded: 101 at 0.5 is 50.5 and gives 51.
    const auto scale = [weight](int x) { return int(float(x) * std::max(weight, 0.0f) + 0.5f); };
    if (image.format() == QImage::Format_Indexed8) {
        QImage result = image;
        QVector<QRgb> table = image.colorTable();
        for (QRgb& c : table)
            c = qRgba(scale(qRed(c)), scale(qGreen(c)), scale(qBlue(c)), qAlpha(c));
        result.setColorTable(table);
        return result;
    }
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgba(scale(qRed(line[x])), scale(qGreen(line[x])), scale(qBlue(line[x])), qAlpha(line[x]));
    }
    return result;
}

// Tells whether a plain rectangle can stand in for the sprite's shape. Pixels of 24 bits have no
// alpha. Indexed images answer false without a look at their table, and the caller then draws the
// shape.
bool allOpaque(const QImage& image)
{
    if (image.depth() == 24)
        return true;
    if (image.depth() != 32)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

bool QtRenderer::initialize()
{
    return true;
}

// The copies are found by bitmap address and are dropped here; the colour tables can stay, as they
// hold their own colours and refer to no bitmap.
void QtRenderer::finalize()
{
    m_copies.clear();
}

void QtRenderer::beginFrame()
{
    m_copies.beginFrame();
}

// Clipping set during the frame would otherwise still cut what is drawn with this painter
// afterwards. Without a painter there is nothing to undo.
void QtRenderer::endFrame()
{
    if (QPainter* painter = MGraphicsSystem::m_painter)
        painter->setClipping(false);
}

void QtRenderer::setClipRect(MRect r)
{
    QPainter* painter = MGraphicsSystem::m_painter;
    if (!painter)
        return;
    // QPainter takes a clip rectangle in its current coordinates, so the view transform has to go
    // first for r to mean device pixels. Both corners of r are inside the clip.
    painter->resetTransform();
    painter->setClipping(true);
    painter->setClipRect(QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)), Qt::ReplaceClip);
}

void QtRenderer::clearScreen(MColor c)
{
    QPainter* painter = MGraphicsSystem::m_painter;
    painter->resetTransform();
    // The fill has to reach outside the current clip, so clipping is turned off before it, and
    // applyClipRect() follows for that reason. The far corner is inclusive: a width of 640 ends at
    // 639.
    painter->setClipping(false);
    painter->fillRect(QRect(QPoint(0, 0), QPoint(MGraphicsSystem::m_size.width - 1, MGraphicsSystem::m_size.height - 1)),
                      opaque(c));
    MGraphicsSystem::applyClipRect();
}

void QtRenderer::fillRectSub(MRect r, MColor c)
{
    subtractRect(r, c, true);
}

void QtRenderer::fillRectAdd(MRect r, MColor c, int srcAlpha, int dstAlpha)
{
    addRect(r, c, srcAlpha, dstAlpha, true);
}

void QtRenderer::strokedRectSub(MRect r, MColor c)
{
    subtractRect(r, c, false);
}

void QtRenderer::strokedRectAdd(MRect r, MColor c, int srcAlpha, int dstAlpha)
{
    addRect(r, c, srcAlpha, dstAlpha, false);
}

void QtRenderer::drawLine(MPointF a, MPointF b, MColor c)
{
    QPainter* painter = MGraphicsSystem::m_painter;
    resetTransform(painter);
    painter->setPen(opaque(c));
    painter->drawLine(QPointF(double(a.x), double(a.y)), QPointF(double(b.x), double(b.y)));
}

// drawLine() leaves the composition mode alone, so the Plus set around it takes effect. The colour
// is added at full weight.
void QtRenderer::drawLineAdd(MPointF a, MPointF b, MColor c)
{
    MGraphicsSystem::m_painter->setCompositionMode(QPainter::CompositionMode_Plus);
    drawLine(a, b, c);
    MGraphicsSystem::m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void QtRenderer::drawPoint(MPoint p, MColor c)
{
    QPainter* painter = MGraphicsSystem::m_painter;
    resetTransform(painter);
    painter->setPen(opaque(c));
    painter->drawPoint(QPoint(p.x, p.y));
}

void QtRenderer::drawPointAdd(MPoint p, MColor c)
{
    MGraphicsSystem::m_painter->setCompositionMode(QPainter::CompositionMode_Plus);
    drawPoint(p, c);
    MGraphicsSystem::m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Computes a new table at each call and does not go through the tables remembered for drawSprite.
QVector<QRgb> QtRenderer::effectColorTable(const std::uint32_t* colors, unsigned count, const MPalFXInfo& effect,
                                           bool invertAdds)
{
    QVector<QRgb> table(256);
    effectColors(colors, count, effect, invertAdds, table.data());
    return table;
}

// The order of the steps matters: the colour table is set before parallax(), which carries it over
// to the warped image, and the source rectangle is taken from the image after that.
void QtRenderer::drawSprite(const MSprite* sprite, const MPalette* palette, const MRenderPacket& packet,
                            const MPalFXInfo& effect)
{
    // A scale of zero flattens the sprite to nothing and would give a transform that cannot be
    // inverted.
    if (!sprite || packet.scaleX == 0 || packet.scaleY == 0 || packet.outerScaleX == 0 || packet.outerScaleY == 0)
        return;
    // The image made below borrows this bitmap's pixels without owning them, so the bitmap must
    // outlive it.
    const MDrawBitmap drawn = sprite->bitmap();
    const auto* bitmap = static_cast<const QImage*>(drawn.get());
    if (!bitmap || bitmap->isNull())
        return;
    // A view of the bitmap's pixels: a colour table of its own costs no pixel copy.
    QImage image(const_cast<uchar*>(bitmap->constBits()), bitmap->width(), bitmap->height(),
                 bitmap->bytesPerLine(), bitmap->format());
    int trans = packet.trans;
    // Inverting swaps adding (1) and subtracting (2), as 3 - 1 = 2 and 3 - 2 = 1; other values
    // stay. The same flag negates the effect's adds.
    if (effect.invertAll && (trans == 1 || trans == 2))
        trans = 3 - trans;
    const bool invertAdds = effect.invertAll;
    const bool flat = flatWarp(packet.texScaleTop, packet.texScaleBottom, packet.texOffsetTop, packet.texOffsetBottom,
                               packet.topScale, packet.topAnchor);
    // Drawn plain and flat, a large indexed sprite may be drawn from its premultiplied copy.
    const QtSpriteCopy* copy = nullptr;
    if (palette) {
        const std::uint32_t* colors = reinterpret_cast<const std::uint32_t*>(palette->colors());
        // A palette without a colour array is read from the first line of its bitmap instead,
        // where the count is also held to the line's width so that nothing past its end is read.
        // With neither, the count is 0 and the sprite comes out transparent.
        unsigned count = colors ? std::min(palette->m_colorCount, 256u) : 0;
        QtEffectTables::Order order = QtEffectTables::RedLow;
        const MDrawBitmap paletteBitmap = colors ? MDrawBitmap() : palette->bitmap();
        if (const auto* table = static_cast<const QImage*>(paletteBitmap.get())) {
            colors = reinterpret_cast<const std::uint32_t*>(table->constScanLine(0));
            count = std::min({palette->m_colorCount, 256u, unsigned(table->width())});
            order = QtEffectTables::QtOrder;
        }
        const QVector<QRgb>& table = m_tables.table(colors, count, order, effect, invertAdds, effectColors);
        // The lookup gets the sprite's own bitmap, because copies are found by its address and the
        // local image has a new one at each call. When a copy is found the image needs no colour
        // table: just its size and depth are used from there on.
        if (packet.trans == 0 && flat)
            copy = m_copies.find(*bitmap, table.constData());
        if (!copy)
            image.setColorTable(table);
    } else if (image.depth() > 8) {
        if (!effect.isNeutral() || invertAdds) {
            // Changing pixels through the borrowed view would alter the sprite itself, so they are
            // copied first, and without an effect the copy is spared.
            image = bitmap->copy();
            applyToPixels(image, effect, invertAdds ? -1 : 1);
        }
    } else {
        QVector<QRgb> table = bitmap->colorTable();
        // A full table gives an entry to whatever value a pixel byte holds; the added entries are
        // zero, which is transparent.
        table.resize(256);
        image.setColorTable(table);
    }

    QPainter* painter = MGraphicsSystem::m_painter;
    spriteTransform(painter, *sprite, packet);
    // Interpolation is for true-colour sprites. The depth is that of the image and not of the
    // copy, so an indexed sprite looks the same whichever of the two is drawn.
    const bool smooth = image.depth() > 8;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    parallax(image, packet.texScaleTop, packet.texScaleBottom, packet.texOffsetTop, packet.texOffsetBottom,
             packet.topScale, packet.topAnchor);
    const QRectF target(0, 0, sprite->m_width, sprite->m_height);
    const QRectF source = sourceRect(*sprite, image);
    if (copy) {
        drawVisiblePart(painter, *copy, target, source);
    } else if (packet.trans == 0) {
        painter->drawImage(target, image, source);
    } else if (trans == 1) {
        // Black at opacity 1 - dstAlpha leaves dstAlpha of the destination: at 0.25 the opacity is
        // 0.75 and a channel of 200 becomes 50. At 1 or more the destination keeps its full weight
        // and the pass is skipped.
        if (packet.dstAlpha < 1.0f) {
            painter->setCompositionMode(QPainter::CompositionMode_Multiply);
            painter->setOpacity(1.0 - double(packet.dstAlpha));
            if (allOpaque(image))
                painter->fillRect(target, Qt::black);
            else
                painter->drawImage(target, shapeOf(image), source);
            // Opacity would also scale the Plus pass, so it goes back to 1 before it.
            painter->setOpacity(1.0);
        }
        // The source weight goes into the colours: Plus at an opacity would saturate the sum
        // before weighting it.
        painter->setCompositionMode(QPainter::CompositionMode_Plus);
        painter->drawImage(target, weighted(image, packet.srcAlpha), source);
    } else {
        // The same pair of passes as in subtractRect(), and the packet's alpha weights play no
        // part in it.
        painter->setCompositionMode(QPainter::CompositionMode_Lighten);
        painter->drawImage(target, image, source);
        painter->setCompositionMode(QPainter::CompositionMode_Difference);
        painter->drawImage(target, image, source);
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void QtRenderer::parallax(QImage& image, float texScaleTop, float texScaleBottom, float texOffsetTop,
                          float texOffsetBottom, float topScale, float topAnchor)
{
    if (flatWarp(texScaleTop, texScaleBottom, texOffsetTop, texOffsetBottom, topScale, topAnchor))
        return;
    // Pixels are moved with memcpy below, which needs them to be whole bytes.
    if (image.isNull() || image.depth() % 8 != 0)
        return;
    // Single precision throughout, as the engine computes it.
    const float a = texScaleTop > 0 ? texScaleTop : 1.0f;
    // Scales of zero or less count as 1, which also keeps the division by b defined.
    const float b = texScaleBottom > 0 ? texScaleBottom : 1.0f;
    // Edges are in fractions of the image's width. With topScale 2, topAnchor 0.5 and neutral
    // scales and offsets, base is -0.5, so the top row reads from -0.5 to 1.5 and the bottom tends
    // to 0 to 1.
    const float base = -(topScale - 1) * topAnchor;
    const float r = a / b * topScale;
    const float topLeft = (1 - a - 2 * texOffsetTop) * 0.5f * topScale + base;
    const float topRight = (a + 1 - 2 * texOffsetTop) * 0.5f * topScale + base;
    const float bottomLeft = (1 - b - 2 * texOffsetBottom) * 0.5f * r;
    const float bottomRight = (b + 1 - 2 * texOffsetBottom) * 0.5f * r;

    // The result goes to a new image because the rows are read while others are written, and
    // because the incoming image may be a view of a sprite's own pixels.
    QImage warped(image.size(), image.format());
    if (image.format() == QImage::Format_Indexed8)
        warped.setColorTable(image.colorTable());
    const int w = image.width();
    const int h = image.height();
    const int bytes = image.depth() / 8;
    for (int y = 0; y < h; ++y) {
        const float v = float(y) / float(h);
        // The divisor runs from 1 at the top towards r at the bottom. The bottom edges were
        // multiplied by r beforehand, so the division undoes that there, and in between the rows
        // follow a perspective course instead of a straight one.
        const float q = 1 + (r - 1) * v;
        const float left = topLeft + (bottomLeft - topLeft) * v;
        const float span = (topRight - topLeft) + ((bottomRight - bottomLeft) - (topRight - topLeft)) * v;
        int sy = int(float(h) * v) % h;
        if (sy < 0)
            sy += h;
        const uchar* from = image.constScanLine(sy);
        uchar* to = warped.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) / float(w) * span + left) / q;
            // The remainder keeps the sign of a negative position, so the width is added to wrap
            // it: u = -0.25 at a width of 64 gives -16 and then column 48.
            int sx = int(float(w) * u) % w;
            if (sx < 0)
                sx += w;
            std::memcpy(to + x * bytes, from + sx * bytes, size_t(bytes));
        }
    }
    image = warped;
}

} // namespace Engine
