#include "graphicsrenderer.h"

#include "kv/graphics/graphicsrenderer_p.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

namespace {

QLinearGradient verticalGradient(const KV::Background& background, int height)
{
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, background.colour1);
    gradient.setColorAt(1, background.colour2);
    return gradient;
}

QPen handlePen(QColor colour, int width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// A rectangle from corner to corner, both included.
void fillCorners(QPainter& painter, int x1, int y1, int x2, int y2)
{
    painter.drawRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
}

struct ResolutionFrame
{
    int minimumWidth;
    const char* file;
    QPoint offset;
};

const ResolutionFrame s_frames[] = {{1920, ":/kvl_icons/icons/1080p.png", {-958, -936}},
                                    {1280, ":/kvl_icons/icons/720p.png", {-638, -623}},
                                    {640, ":/kvl_icons/icons/480p.png", {-424, -415}},
                                    {0, ":/kvl_icons/icons/240p.png", {-212, -207}}};

const char* const s_crossFiles[2][3] = {
    {":/kvl_icons/icons/sff.png", ":/kvl_icons/icons/air.png", ":/kvl_icons/icons/extra.png"},
    {":/kvl_icons/icons/cruz.png", ":/kvl_icons/icons/cruz2.png", ":/kvl_icons/icons/cruz3.png"}};

} // namespace

namespace KV {

QPoint GraphicsRendererPrivate::scalerPos(const QRectF& e, int element)
{
    const int x1 = qRound(e.x());
    const int y1 = qRound(e.y());
    const int x2 = qRound(e.x() + e.width()) - 1;
    const int y2 = qRound(e.y() + e.height()) - 1;
    const int midX = x1 + (x2 - x1 + 1) / 2;
    const int midY = y1 + (y2 - y1 + 1) / 2;
    switch (element) {
    case ScalerTopLeft: return QPoint(x1, y1);
    case ScalerTop: return QPoint(midX, y1);
    case ScalerLeft: return QPoint(x1, midY);
    case ScalerTopRight: return QPoint(x2, y1);
    case ScalerBottomLeft: return QPoint(x1, y2);
    case ScalerBottom: return QPoint(midX, y2);
    case ScalerBottomRight: return QPoint(x2, y2);
    default: return QPoint(x2, midY);
    }
}

QPolygon GraphicsRendererPrivate::depthHandle(int element) const
{
    const QPoint p = sizerFromSelection(element);
    const int x = p.x();
    const int y = p.y();
    QPolygon polygon;
    if (element == DepthSizerTopRight)
        polygon << QPoint(x, y) << QPoint(x + 8, y) << QPoint(x + 8, y + 8) << QPoint(x + 4, y + 8)
                << QPoint(x + 4, y + 4) << QPoint(x, y + 4);
    else
        polygon << QPoint(x, y) << QPoint(x + 4, y) << QPoint(x + 4, y + 4) << QPoint(x + 8, y + 4)
                << QPoint(x + 8, y + 8) << QPoint(x, y + 8);
    return polygon;
}

void GraphicsRendererPrivate::drawRuler(QPainter& painter, Qt::Orientation orientation, double factor, int length,
                                        int originPixel) const
{
    if (!(factor > 0))
        return;
    const int n = qMax(1, int(10 / factor));
    const int a = int(n * factor);
    if (a < 1)
        return;
    const int count = (length - 30) / a;
    if (count < 0)
        return;
    int b = (originPixel - 30) % a + 30;
    int c = (originPixel - b) / a;
    int v = -c * n;
    const bool horizontal = orientation == Qt::Horizontal;
    for (int i = 0; i <= count; ++i) {
        const int from = c % 5 != 0 ? 24 : 20;
        if (horizontal)
            painter.drawLine(b, from, b, 29);
        else
            painter.drawLine(from, b, 29, b);
        if (c % 5 == 0 && i > 0) {
            const QRect label = horizontal ? QRect(b - 5 * a, 0, 10 * a, 30) : QRect(0, b - 5 * a, 30, 10 * a);
            painter.drawText(label, Qt::AlignCenter, QString::number(v));
        }
        b += a;
        c -= 1;
        v += n;
    }
}

void GraphicsRenderer::render(QPainter& painter)
{
    renderBackground(painter, true);
    if (GraphicsRendererPrivate::m_sprOverGuides)
        renderGuides(painter);
    glBeginDrawImage(painter);
    renderOnionSkin(painter);
    renderSprites(painter);
    renderSpriteScalers(painter);
    glEndDrawImage(painter);
    if (GraphicsRendererPrivate::m_contactOverCross)
        renderCross(painter);
    renderContactBoxes(painter, ContactBoxCode::Collision, QColor(), QColor());
    renderContactBoxes(painter, ContactBoxCode::Attack, QColor(), QColor());
    renderContactBoxSizers(painter);
    if (!GraphicsRendererPrivate::m_contactOverCross)
        renderCross(painter);
    if (!GraphicsRendererPrivate::m_sprOverGuides)
        renderGuides(painter);
    renderRulers(painter);
}

void GraphicsRenderer::setBackground(QColor colour1, QColor colour2, BackgroundType type, QPoint offset,
                                     const QString& file, QSize resolution)
{
    Background& background = GraphicsRendererPrivate::background();
    if (type == ImageBackground) {
        background.picture = QPixmap(file);
        background.offset = offset;
    } else if (type == GradientBackground) {
        background.picture = QPixmap();
        background.offset = offset;
    } else if (type == ResolutionBackground) {
        for (const ResolutionFrame& frame : s_frames) {
            if (resolution.width() >= frame.minimumWidth) {
                background.picture = QPixmap(QString::fromLatin1(frame.file));
                background.offset = frame.offset;
                break;
            }
        }
    }
    background.colour1 = colour1;
    background.colour2 = colour2;
    background.gradient = QBrush(verticalGradient(background, 256));
}

void GraphicsRenderer::setCrossHair(CrossHairType type, const QString& main, const QString& secondary,
                                    const QString& extra)
{
    if (type < DefaultCrossHair || type > CustomCrossHair)
        return;
    const QString custom[Cross::Count] = {main, secondary, extra};
    for (int i = 0; i < Cross::Count; ++i) {
        const QString fallback = QString::fromLatin1(s_crossFiles[type == AlternateCrossHair][i]);
        const QString file = type == CustomCrossHair && QFile::exists(custom[i]) ? custom[i] : fallback;
        QPixmap picture(file);
        // An unreadable custom picture falls back as a missing one does.
        if (picture.isNull() && file != fallback)
            picture = QPixmap(fallback);
        GraphicsRendererPrivate::crossImage(Cross::Type(i)) = picture;
    }
}

void GraphicsRenderer::sizeChanged(int width, int height)
{
    d->width = width;
    d->height = height;
    d->center = QPoint(width / 2, height / 2);
    Background& background = GraphicsRendererPrivate::background();
    background.gradient = QBrush(verticalGradient(background, height));
}

void GraphicsRenderer::renderBackground(QPainter& painter, bool picture)
{
    const Background& background = GraphicsRendererPrivate::background();
    painter.fillRect(QRect(0, 0, d->width, d->height), background.gradient);
    if (!picture || background.picture.isNull())
        return;
    const QPoint o = GraphicsRendererPrivate::m_origin;
    const QRect target(int(background.offset.x() * d->zoom.x()) + o.x(), int(background.offset.y() * d->zoom.y()) + o.y(),
                       int(background.picture.width() * d->zoom.x()), int(background.picture.height() * d->zoom.y()));
    painter.drawPixmap(target, background.picture);
}

void GraphicsRenderer::renderGuides(QPainter& painter)
{
    if (!d->guidesVisible)
        return;
    const int t = d->thickness();
    const QPoint o = GraphicsRendererPrivate::m_origin;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 255, 255));
    const int y = int(d->guide.y() * d->zoom.y() + o.y());
    const int x = int(d->guide.x() * d->zoom.x() + o.x());
    fillCorners(painter, 0, y, d->width - 1, y + t - 1);
    fillCorners(painter, x, 0, x + t - 1, d->height - 1);
}

void GraphicsRenderer::renderCross(QPainter& painter)
{
    const int t = d->thickness();
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int i = 0; i < Cross::Count; ++i) {
        const QPixmap& picture = GraphicsRendererPrivate::crossImage(Cross::Type(i));
        if (!d->crosses[i].visible || picture.isNull())
            continue;
        const QPointF p = d->crossPoint(i);
        const int w = picture.width();
        const int h = picture.height();
        painter.drawPixmap(QRectF(p.x() - t * (w / 2), p.y() - t * (h / 2), w * t, h * t), picture,
                           QRectF(picture.rect()));
    }
    painter.setRenderHints(hints, true);
    painter.setRenderHints(~hints, false);
}

void GraphicsRenderer::renderOnionSkin(QPainter& painter)
{
    if (!d->onionEnabled || !d->onionSprite)
        return;
    const Cross& main = d->crosses[Cross::Main];
    const QPointF anchor = d->anchorOf(main.modeByte, main.parentIndex);
    const QPointF offset(int(d->onionOffset.x() * d->zoom.x()), int(d->onionOffset.y() * d->zoom.y()));
    const ImageInfo info = d->onionSprite->imageInformation();
    const QSizeF size(int(info.width * d->zoom.x()), int(info.height * d->zoom.y()));
    const OnionEffect effect = OnionEffect(d->onionEffect);
    if (isOpenGL())
        glRenderOnionSkinSprite(d->onionSprite, anchor, offset, size, d->onionOpacity, effect);
    else
        renderOnionSkinSprite(painter, d->onionSprite, anchor, offset, size, d->onionOpacity, effect);
}

bool GraphicsRenderer::updateSprites()
{
    if (!d->provider)
        return false;
    const QPointF origin(GraphicsRendererPrivate::m_origin);
    const QPointF z = d->zoom;
    for (unsigned i = 0; i < d->provider->count(); ++i) {
        SpriteProvider::Info& info = d->provider->get(i);
        info.screenPosition = d->spriteAnchor(info);
        info.screenOffset = d->spriteFirstPoint(info);
        info.screenScale = QPointF(info.scale.x() * z.x(), info.scale.y() * z.y());
        info.screenSize = QSizeF(info.size.width() * info.screenScale.x(), info.size.height() * info.screenScale.y());
        info.viewPosition = QPointF((info.screenPosition.x() - origin.x()) / z.x(),
                                    (info.screenPosition.y() - origin.y()) / z.y());
        info.viewOffset = QPointF(info.screenOffset.x() / z.x(), info.screenOffset.y() / z.y());
    }
    return true;
}

void GraphicsRenderer::renderSprites(QPainter& painter)
{
    if (!updateSprites())
        return;
    for (unsigned i = 0; i < d->provider->count(); ++i) {
        if (isOpenGL())
            glRenderSprite(d->provider->get(i));
        else
            renderSprite(painter, d->provider->get(i));
    }
}

void GraphicsRenderer::renderSpriteScalers(QPainter& painter)
{
    if (d->selectedSprite < 0 || unsigned(d->selectedSprite) >= d->spriteCount())
        return;
    const QRectF e = d->selectedSpriteExtents(nullptr);
    QPen dashed(QBrush(Qt::white), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(e);
    painter.setPen(handlePen(Qt::gray, 1));
    painter.setBrush(Qt::white);
    for (int element = ScalerTopLeft; element <= ScalerRight; ++element) {
        const QPoint p = d->scalerPos(e, element);
        fillCorners(painter, p.x() - 4, p.y() - 4, p.x() + 3, p.y() + 3);
    }
}

void GraphicsRenderer::renderContactBoxes(QPainter& painter, ContactBoxCode::BoxType type, QColor fill,
                                          QColor border)
{
    const int index = int(type) - 1;
    if (index < 0 || index >= ContactBoxes::Lists || !d->boxes.lists[index].visible)
        return;
    if (!fill.isValid())
        fill = ContactBoxes::color[index];
    if (!border.isValid())
        border = ContactBoxes::color[index];
    const int t = d->thickness();
    painter.setPen(Qt::NoPen);
    for (const ContactItem& item : d->boxes.lists[index].items) {
        const QRect r = d->boxScreenRect(item);
        const int l = r.x();
        const int top = r.y();
        const int right = l + r.width() - 1;
        const int bottom = top + r.height() - 1;
        if (item.selected) {
            painter.setBrush(QBrush(fill, type == ContactBoxCode::Collision ? Qt::DiagCrossPattern : Qt::FDiagPattern));
            fillCorners(painter, l, top, right, bottom);
        }
        painter.setOpacity(double(ContactBoxes::opacity) * 0.5);
        painter.setBrush(fill);
        fillCorners(painter, l + t, top + t, right, bottom);
        painter.setOpacity(1.0);
        painter.setBrush(border);
        fillCorners(painter, l, top, l + t - 1, bottom);
        fillCorners(painter, l, top, right, top + t - 1);
        fillCorners(painter, right + 1 - t, top, right, bottom);
        fillCorners(painter, l, bottom + 1 - t, right, bottom);
        const int hw = (right - l + 1) / 2;
        const int hh = (bottom - top + 1) / 2;
        if (std::abs(item.depth[0]) > 1e-12) {
            const QColor k = border.darker(130);
            const int dk = int(item.depth[0] * t);
            painter.setBrush(k);
            painter.drawRect(QRect(l + hw - dk, top + dk, hw, t));
            painter.drawRect(QRect(right + 1 - t - dk, top + dk, t, hh));
            painter.setPen(handlePen(k, t));
            painter.drawLine(QPoint(right, top), QPoint(right + 1 - t - dk + t / 2, top + dk + t / 2));
            painter.setPen(Qt::NoPen);
        }
        if (std::abs(item.depth[1]) > 1e-12) {
            const QColor k = border.lighter(130);
            const int dk = int(item.depth[1] * t);
            painter.setBrush(k);
            painter.drawRect(QRect(l - dk, bottom + dk - t + 1, hw, t));
            painter.drawRect(QRect(l - dk, bottom + dk - t + 1 - hh, t, hh));
            painter.setPen(handlePen(k, t));
            painter.drawLine(QPoint(l, bottom), QPoint(l - dk + t / 2, bottom + dk - t + 1 + t / 2));
            painter.setPen(Qt::NoPen);
        }
    }
}

void GraphicsRenderer::renderContactBoxSizers(QPainter& painter)
{
    if (d->clickMode == DrawContactBoxClick || !d->hasSelection)
        return;
    painter.setPen(handlePen(Qt::gray, 1));
    painter.setBrush(Qt::white);
    for (int element = SizerTopLeft; element <= SizerRight; ++element) {
        const QPoint p = d->sizerFromSelection(element);
        painter.drawRect(QRect(p.x(), p.y(), 8, 8));
    }
    for (int element : {int(DepthSizerTopRight), int(DepthSizerBottomLeft)})
        painter.drawPolygon(d->depthHandle(element), Qt::OddEvenFill);
}

void GraphicsRenderer::renderRulers(QPainter& painter)
{
    if (!d->rulersVisible)
        return;
    const Background& background = GraphicsRendererPrivate::background();
    const int w = d->width;
    const int h = d->height;
    painter.setPen(Qt::NoPen);
    painter.setBrush(background.colour1);
    fillCorners(painter, 0, 0, 29, h - 1);
    fillCorners(painter, 30, 0, w - 1, 29);
    painter.setBrush(background.colour2);
    fillCorners(painter, 10, 10, 19, h + 9);
    fillCorners(painter, 20, 10, w + 9, 19);
    const QColor c = background.colour1;
    painter.setPen(QColor(255 - c.red(), 255 - c.green(), 255 - c.blue(), 255));
    const QPoint o = GraphicsRendererPrivate::m_origin;
    d->drawRuler(painter, Qt::Horizontal, d->zoom.x(), w, o.x());
    d->drawRuler(painter, Qt::Vertical, d->zoom.y(), h, o.y());
}

} // namespace KV
