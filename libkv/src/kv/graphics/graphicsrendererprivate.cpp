/*
 * Turns the logical positions of crosses, sprites and contact boxes into widget pixels, and keeps
 * the zoom and box selection these results depend on. The low two bits of an item's mode byte pick
 * its anchor: none, the shared origin, a cross or a sprite. anchorOf() therefore recurses through
 * crossPoint() and spritePoint() until the chain ends. Positions are computed afresh from the
 * current zoom on each call, so applyZoom() has no stored coordinates to refresh here. Origin,
 * background and cross images are shared between renderers, while zoom, selection and crosses
 * belong to one.
 */
#include "graphicsrenderer_p.h"

#include <QWidget>

#include <cmath>

namespace KV {

int Zoom::mode = 0;
bool Zoom::table = false;
QPoint GraphicsRendererPrivate::m_origin;
bool GraphicsRendererPrivate::m_sprOverGuides = false;
bool GraphicsRendererPrivate::m_contactOverCross = false;

const float GraphicsRendererPrivate::s_zoomTable[2][16] = {
    {0.25f, 0.5f, 0.75f, 1, 1.5f, 2, 2.25f, 2.5f, 2.75f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6},
    {0.25f, 0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}};
// Column of factor 1 in each row of s_zoomTable: row 0 has it at 3, row 1 at 2. Reordering a row
// means changing this too.
const quint8 GraphicsRendererPrivate::s_zoomActual[2] = {3, 2};

Background& GraphicsRendererPrivate::background()
{
    static Background shared;
    return shared;
}

QPixmap& GraphicsRendererPrivate::crossImage(Cross::Type type)
{
    static QPixmap images[Cross::Count];
    return images[qBound(0, int(type), Cross::Count - 1)];
}

bool GraphicsRendererPrivate::sameValue(double a, double b)
{
    // The relative test below would accept only exact equality against zero, because the smaller
    // magnitude is then 0, so zero gets an absolute tolerance.
    if (a == 0 || b == 0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= qMin(std::fabs(a), std::fabs(b));
}

quint8 GraphicsRendererPrivate::thickness() const
{
    return quint8(qRound(qMax(tableFactor, 1.0f)));
}

unsigned GraphicsRendererPrivate::spriteCount() const
{
    // Counting 0 without a provider lets a range check against this count also guard the provider
    // pointer, as anchorOf() and closesCycle() rely on.
    return provider ? provider->count() : 0;
}

QPointF GraphicsRendererPrivate::zoomed(QPointF c, quint8 mode) const
{
    return (mode & 3) ? QPointF(c.x() * zoom.x(), c.y() * zoom.y()) : c;
}

QPointF GraphicsRendererPrivate::anchorOf(quint8 mode, unsigned parent, int hops) const
{
    // Providers fill their records directly, so a circle can still arrive; it ends here.
    if (hops > Cross::Count + int(spriteCount()))
        return QPointF();
    // A chain without a circle passes each cross and sprite at most once, so the hop limit never
    // cuts a valid one. With 2 sprites the limit is 5 hops.
    switch (mode & 3) {
    case 1:
        return QPointF(m_origin);
    case 2:
        return parent < unsigned(Cross::Count) ? crossPoint(int(parent), hops + 1) : QPointF();
    case 3:
        return parent < spriteCount() ? spritePoint(parent, hops + 1) : QPointF();
    default:
        return QPointF();
    }
}

QPointF GraphicsRendererPrivate::crossPoint(int cross, int hops) const
{
    const Cross& c = crosses[cross];
    const QPointF anchor = anchorOf(c.modeByte, c.parentIndex, hops);
    return c.modeByte & 0x20 ? anchor + zoomed(c.position, c.modeByte) : anchor;
}

QPointF GraphicsRendererPrivate::spritePoint(unsigned index, int hops) const
{
    const SpriteProvider::Info& info = provider->get(index);
    return spriteAnchor(info, hops) + spriteFirstPoint(info);
}

QPointF GraphicsRendererPrivate::spriteAnchor(const SpriteProvider::Info& info, int hops) const
{
    const QPointF anchor = anchorOf(info.modeByte, info.parentIndex, hops);
    return info.modeByte & 0x20 ? anchor + zoomed(info.position, info.modeByte) : anchor;
}

QPointF GraphicsRendererPrivate::spriteFirstPoint(const SpriteProvider::Info& info) const
{
    // Bit 0x20 decides what position means. When set, position moves the anchor and offset is the
    // first point; when clear, position itself is the first point. Callers apply the sprite's
    // scale to this part only, never to the anchor.
    return zoomed(info.modeByte & 0x20 ? info.offset : info.position, info.modeByte);
}

// Walks up from the proposed parent and looks for the item itself. For sprite 4 under sprite 2,
// whose own parent is sprite 4, hop 0 compares 2 and moves on, and hop 1 finds 4 and returns true.
// The hop limit ends a walk caught in a circle that does not contain the item.
bool GraphicsRendererPrivate::closesCycle(GraphicsRenderer::ItemType type, unsigned index, quint8 mode,
                                          unsigned parent) const
{
    const int limit = Cross::Count + int(spriteCount()) + 1;
    for (int hop = 0; hop < limit; ++hop) {
        const int kind = mode & 3;
        if (kind == 2 && type <= GraphicsRenderer::ExtraCrossItem && parent == unsigned(type))
            return true;
        if (kind == 3 && type == GraphicsRenderer::ProviderSpriteItem && parent == index)
            return true;
        if (kind == 2 && parent < unsigned(Cross::Count)) {
            mode = crosses[parent].modeByte;
            parent = crosses[parent].parentIndex;
        } else if (kind == 3 && parent < spriteCount()) {
            const SpriteProvider::Info& info = provider->get(parent);
            mode = info.modeByte;
            parent = info.parentIndex;
        } else {
            return false;
        }
    }
    return false;
}

QPointF GraphicsRendererPrivate::boxAnchor() const
{
    return anchorOf(boxModeByte, boxParentIndex);
}

QRect GraphicsRendererPrivate::boxScreenRect(const ContactItem& item) const
{
    const QPointF anchor = boxAnchor();
    return QRect(qRound(qRound(item.rect.x() * zoom.x()) + anchor.x()),
                 qRound(qRound(item.rect.y() * zoom.y()) + anchor.y()), qRound(item.rect.width() * zoom.x()),
                 qRound(item.rect.height() * zoom.y()));
}

// Needs a provider and a valid selectedSprite, as neither is checked. The result stays unrounded:
// anchor 100, first point -20 and scale 2 give a left edge of 60.
QRectF GraphicsRendererPrivate::selectedSpriteExtents(QPointF* anchor) const
{
    const SpriteProvider::Info& info = provider->get(unsigned(selectedSprite));
    const QPointF a = spriteAnchor(info);
    const QPointF o = spriteFirstPoint(info);
    if (anchor)
        *anchor = a;
    return QRectF(a.x() + o.x() * info.scale.x(), a.y() + o.y() * info.scale.y(),
                  zoom.x() * info.size.width() * info.scale.x(), zoom.y() * info.size.height() * info.scale.y());
}

QRect GraphicsRendererPrivate::spriteScreenRect(const SpriteProvider::Info& info) const
{
    const QPointF a = spriteAnchor(info);
    const QPointF o = spriteFirstPoint(info);
    return QRect(qRound(a.x() + o.x() * info.scale.x()), qRound(a.y() + o.y() * info.scale.y()),
                 qRound(info.scale.x() * info.size.width() * zoom.x()),
                 qRound(info.scale.y() * info.size.height() * zoom.y()));
}

void GraphicsRendererPrivate::applyZoom(float factor)
{
    tableFactor = factor;
    zoom = QPointF(double(factor) * zoomScale.x(), double(factor) * zoomScale.y());
    if (sameValue(zoom.x(), previousZoom.x()) && sameValue(zoom.y(), previousZoom.y()))
        return;
    // During this call zoom already holds the new value and previousZoom still the old one, so the
    // hook can compare them; previousZoom must be updated afterwards.
    q->zoomChanged();
    previousZoom = zoom;
    q->update();
}

void GraphicsRendererPrivate::resetSelection(int reset)
{
    // An inside-out rectangle: 4444 gives corners 4444 and -4445, so the min and max in
    // updateBoxSelection() take over the first box's edges unchanged.
    selectionRect = QRect(QPoint(reset, reset), QPoint(-reset - 1, -reset - 1));
    selectionDepth = BoxDepth(reset, -reset);
}

void GraphicsRendererPrivate::clearBoxSelection()
{
    for (ContactBoxes::List& list : boxes.lists)
        for (ContactItem& item : list.items)
            item.selected = false;
    hasSelection = false;
    resetSelection(SelectionReset);
}

void GraphicsRendererPrivate::updateBoxSelection(QRect rect, BoxDepth depth)
{
    // rect is x, y, width, height; the selection keeps corners.
    const int x2 = rect.x() + rect.width() - 1;
    const int y2 = rect.y() + rect.height() - 1;
    selectionRect = QRect(QPoint(qMin(selectionRect.left(), rect.x()), qMin(selectionRect.top(), rect.y())),
                          QPoint(qMax(selectionRect.right(), x2), qMax(selectionRect.bottom(), y2)));
    selectionDepth = BoxDepth(qMin(selectionDepth.first, depth.first), qMax(selectionDepth.second, depth.second));
}

void GraphicsRendererPrivate::selectSprite(int index)
{
    // Stored before the hook and the signal, so that both see the new selection. Choosing the same
    // index again still notifies.
    selectedSprite = index;
    q->spriteSelectionChanged();
    emit q->spriteSelected(index);
}

QPoint GraphicsRendererPrivate::sizerFromSelection(int element) const
{
    const int x1 = selectionRect.left();
    const int y1 = selectionRect.top();
    const int x2 = selectionRect.right();
    const int y2 = selectionRect.bottom();
    // The far corner is inclusive, hence the + 1: corners 10 and 39 span 30 pixels and give a
    // middle of 25.
    const int midX = x1 + (x2 - x1 + 1) / 2;
    const int midY = y1 + (y2 - y1 + 1) / 2;
    QPoint logical;
    QPoint shift(-4, -4);
    switch (element) {
    case DepthSizerBottomLeft: {
        // Clamped at 0, so a range with no positive depth leaves the handle at the corner instead
        // of pulling it inside the box.
        const int depth = qMax(selectionDepth.second, 0);
        logical = QPoint(x1 - depth, y2 + depth);
        shift = QPoint(-16, 8);
        break;
    }
    case DepthSizerTopRight: {
        const int depth = qMax(-selectionDepth.first, 0);
        logical = QPoint(x2 + depth, y1 - depth);
        shift = QPoint(8, -16);
        break;
    }
    case SizerTopLeft: logical = QPoint(x1, y1); break;
    case SizerTop: logical = QPoint(midX, y1); break;
    case SizerLeft: logical = QPoint(x1, midY); break;
    case SizerTopRight: logical = QPoint(x2, y1); break;
    case SizerBottomLeft: logical = QPoint(x1, y2); break;
    case SizerBottom: logical = QPoint(midX, y2); break;
    case SizerBottomRight: logical = QPoint(x2, y2); break;
    case SizerRight: logical = QPoint(x2, midY); break;
    default: break;
    }
    // Only the logical part is zoomed; the shift is in widget pixels and keeps its size at any
    // zoom. With x 5, zoom 1.5, anchor 100 and shift -4 the result is 7 + 100 - 4 = 103.
    const QPointF anchor = boxAnchor();
    return QPoint(qRound(int(logical.x() * zoom.x()) + anchor.x()) + shift.x(),
                  qRound(int(logical.y() * zoom.y()) + anchor.y()) + shift.y());
}

void GraphicsRendererPrivate::setCursor(Qt::CursorShape shape) const
{
    if (QWidget* widget = q->widget())
        widget->setCursor(shape);
}

} // namespace KV
