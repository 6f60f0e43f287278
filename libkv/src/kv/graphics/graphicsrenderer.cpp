/*
 * Holds the state of the sprite view and applies changes to it: selection, visibility, item
 * placement, click mode, zoom and contact boxes. Per-view data sits in the private object, while
 * the origin, zoom mode, zoom table, priorities and box colours are static and shared between
 * renderers. Contact boxes are copied from their nodes by setContactBoxes(), edited as items, and
 * written back by updateSelectedBoxes(). The zoom setters choose a table level and apply it;
 * zoomChanged() then uses the previous and the new zoom to move whatever is stored in widget
 * pixels.
 */
#include "graphicsrenderer.h"

#include "kv/code/codedocument.h"
#include "kv/code/contactboxescode.h"
#include "kv/graphics/graphicsrenderer_p.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"

#include <QWidget>

#include <cmath>

namespace KV {

GraphicsRenderer::GraphicsRenderer() : d(new GraphicsRendererPrivate(this))
{
    // Item types travel through queued connections and signal spies.
    qRegisterMetaType<ItemType>();
}

GraphicsRenderer::~GraphicsRenderer() = default;

void GraphicsRenderer::setSprites(SpriteProvider* provider)
{
    d->provider = provider;
    // The old index refers to the previous provider's sprites, so it can't be kept.
    d->selectSprite(-1);
}

SpriteProvider* GraphicsRenderer::spriteProvider() const
{
    return d->provider;
}

void GraphicsRenderer::setSelectedSprite(int index)
{
    // An index out of range clears the selection, and so does a sprite without bit 0x80 under
    // SelectableSpritesOnly. The range test has to come first because it guards the provider
    // access.
    const bool valid = index >= 0 && unsigned(index) < d->spriteCount()
                       && (d->behavior != SelectableSpritesOnly || (d->provider->get(unsigned(index)).modeByte & 0x80));
    d->selectSprite(valid ? index : -1);
}

int GraphicsRenderer::selectedSprite() const
{
    return d->selectedSprite;
}

void GraphicsRenderer::setVisibility(bool mainCross, bool secondaryCross, bool extraCross, bool attackBoxes,
                                     bool collisionBoxes, bool rulers, bool guides)
{
    // Both arrays must keep the same order, since the loop pairs them by index; contact lists 0
    // and 1 are the attack and collision boxes.
    const bool flags[7] = {mainCross, secondaryCross, extraCross, attackBoxes, collisionBoxes, rulers, guides};
    bool* stored[7] = {&d->crosses[0].visible,       &d->crosses[1].visible,       &d->crosses[2].visible,
                       &d->boxes.lists[0].visible,  &d->boxes.lists[1].visible, &d->rulersVisible,
                       &d->guidesVisible};
    bool changed = false;
    for (int i = 0; i < 7; ++i) {
        changed = changed || *stored[i] != flags[i];
        *stored[i] = flags[i];
    }
    if (changed)
        update();
}

void GraphicsRenderer::setPriority(bool spriteOverGuides, bool contactOverCross)
{
    // These values are static and no repaint is requested here; a caller that wants the change on
    // screen at once has to update the view itself.
    GraphicsRendererPrivate::m_sprOverGuides = spriteOverGuides;
    GraphicsRendererPrivate::m_contactOverCross = contactOverCross;
}

bool GraphicsRenderer::spriteOverGuides() const
{
    return GraphicsRendererPrivate::m_sprOverGuides;
}

bool GraphicsRenderer::contactOverCross() const
{
    return GraphicsRendererPrivate::m_contactOverCross;
}

QPoint GraphicsRenderer::origin()
{
    return GraphicsRendererPrivate::m_origin;
}

void GraphicsRenderer::setOrigin(QPoint origin)
{
    GraphicsRendererPrivate::m_origin = origin;
}

void GraphicsRenderer::centralize()
{
    // Without a widget the last known size is used, with negative sizes taken as 0. The + 1 turns
    // QRect's inclusive edges back into a size: a width of 801 puts the origin at 400.
    const QRect geometry = widget() ? widget()->geometry() : QRect(0, 0, qMax(d->width, 0), qMax(d->height, 0));
    setOrigin(QPoint((geometry.right() - geometry.left() + 1) / 2, (geometry.bottom() - geometry.top() + 1) / 2));
}

QPoint GraphicsRenderer::guideLines() const
{
    return d->guide;
}

void GraphicsRenderer::setGuideLines(QPoint position)
{
    d->guide = position;
}

void GraphicsRenderer::setOnionSkin(bool enabled, OnionEffect effect, float opacity)
{
    // While the onion skin is off and stays off, a new effect or opacity is neither stored nor
    // repainted; it has to be passed again when the skin is enabled.
    if (enabled == d->onionEnabled
        && (!enabled || (effect == d->onionEffect && opacity == d->onionOpacity)))
        return;
    d->onionEnabled = enabled;
    d->onionEffect = effect;
    d->onionOpacity = opacity;
    update();
}

void GraphicsRenderer::setOnionSkinSprite(const Sprite* sprite, QPoint offset)
{
    if (sprite == d->onionSprite && offset == d->onionOffset)
        return;
    d->onionSprite = sprite;
    d->onionOffset = offset;
    update();
}

void GraphicsRenderer::setupContactBoxes(QColor attack, QColor collision, float opacity)
{
    ContactBoxes::color[0] = attack;
    ContactBoxes::color[1] = collision;
    ContactBoxes::opacity = opacity;
}

int GraphicsRenderer::indexOfItem(ItemType type, void* data) const
{
    if (type == ContactBoxesItem)
        return -1;
    // A cross is its own index, as its type values 0 to 2 also number the crosses array. Sprites
    // are searched by their pointer, and the first match wins.
    if (type != ProviderSpriteItem)
        return int(type);
    for (unsigned i = 0; i < d->spriteCount(); ++i)
        if (d->provider->get(i).sprite == data)
            return int(i);
    return -1;
}

QPointF GraphicsRenderer::itemPosition(ItemType type, unsigned index) const
{
    switch (type) {
    case ContactBoxesItem:
        return QPointF();
    case ProviderSpriteItem:
        return index < d->spriteCount() ? d->provider->get(index).position : QPointF();
    default:
        return d->crosses[type].position;
    }
}

void GraphicsRenderer::setItemPosition(ItemType type, QPointF position, unsigned index, bool repaint)
{
    QPointF* stored = nullptr;
    // A sprite index out of range also fails the second test, as its type is above ExtraCrossItem.
    // Together with contact boxes it leaves the pointer null, and the call does nothing.
    if (type == ProviderSpriteItem && index < d->spriteCount())
        stored = &d->provider->get(index).position;
    else if (type <= ExtraCrossItem)
        stored = &d->crosses[type].position;
    if (!stored || (GraphicsRendererPrivate::sameValue(stored->x(), position.x())
                    && GraphicsRendererPrivate::sameValue(stored->y(), position.y())))
        return;
    *stored = position;
    if (repaint)
        update();
}

bool GraphicsRenderer::setItemPositionMode(ItemType type, unsigned char mode, unsigned parent, unsigned index)
{
    if (type == ContactBoxesItem) {
        // All contact boxes share one mode and parent. Bit 0x20 is dropped because each box
        // carries its position in its own rectangle. The cycle check is skipped, as no anchor kind
        // refers to a box.
        d->boxModeByte = mode & ~0x20;
        d->boxParentIndex = quint16(parent);
        update();
        return true;
    }
    // Must run before anything is stored: an item anchored to itself through a chain of parents
    // would have no position to start from.
    if (d->closesCycle(type, index, mode, parent))
        return false;
    quint8* storedMode = nullptr;
    quint16* storedParent = nullptr;
    if (type == ProviderSpriteItem) {
        if (index >= d->spriteCount())
            return false;
        storedMode = &d->provider->get(index).modeByte;
        storedParent = &d->provider->get(index).parentIndex;
    } else {
        // Crosses always keep an own position besides their anchor. The bit is added before the
        // comparison below, so passing the same mode without it still counts as unchanged.
        mode |= 0x20;
        storedMode = &d->crosses[type].modeByte;
        storedParent = &d->crosses[type].parentIndex;
    }
    if (*storedMode == mode && *storedParent == parent)
        return true;
    *storedMode = mode;
    *storedParent = quint16(parent);
    update();
    return true;
}

GraphicsRenderer::ClickMode GraphicsRenderer::clickMode() const
{
    return ClickMode(d->clickMode);
}

void GraphicsRenderer::setPositioningMode()
{
    if (d->clickMode == DrawContactBoxClick) {
        QVector<ContactItem>& items = d->boxes.lists[d->drawList].items;
        // More items than setDrawContactBoxMode() counted means that boxes were drawn since then.
        // The last one becomes the whole selection, ready to be moved, and replaces any selected
        // sprite.
        if (items.size() > d->drawCount) {
            d->clearBoxSelection();
            ContactItem& last = items.last();
            last.selected = true;
            d->updateBoxSelection(last.roundedRect(), last.truncatedDepth());
            d->hasSelection = true;
            d->selectSprite(-1);
            update();
        }
    }
    d->clickMode = PositioningClick;
}

void GraphicsRenderer::setDrawContactBoxMode(ContactBoxCode::BoxType type)
{
    d->clickMode = DrawContactBoxClick;
    d->drawList = qBound(0, int(type) - 1, ContactBoxes::Lists - 1);
    // Remembered so that setPositioningMode() can tell whether a box was added in the meantime.
    d->drawCount = d->boxes.lists[d->drawList].items.size();
    d->clearBoxSelection();
    d->selectSprite(-1);
}

void GraphicsRenderer::setCaptureMode()
{
    d->clickMode = CaptureColorClick;
    d->clearBoxSelection();
    d->selectSprite(-1);
}

void GraphicsRenderer::setPositioningBehavior(PositioningBehavior behavior)
{
    d->behavior = behavior;
}

void GraphicsRenderer::deselectContactBoxes()
{
    d->clearBoxSelection();
}

void GraphicsRenderer::setZoomMode(ZoomMode mode)
{
    Zoom::mode = qBound(0, int(mode), 1);
}

void GraphicsRenderer::setZoomTable(bool table)
{
    Zoom::table = table;
}

void GraphicsRenderer::setZoomLevel(unsigned char level)
{
    // subZoom() at level 0 wraps round to 255, which is taken as 0 here so that the view stays at
    // the lowest level. In the other direction addZoom() at 15 passes 16, which is cut to 15.
    if (level == 255)
        level = 0;
    d->level = qMin<unsigned char>(level, 15);
    d->applyZoom(GraphicsRendererPrivate::s_zoomTable[Zoom::table][d->level]);
}

void GraphicsRenderer::setZoomScale(QPointF scale)
{
    d->zoomScale = scale;
    // Applies the unchanged level again, so that the new scale takes effect at once.
    setZoomLevel(d->level);
}

void GraphicsRenderer::addZoom()
{
    setZoomLevel(d->level + 1);
}

void GraphicsRenderer::subZoom()
{
    setZoomLevel(quint8(d->level - 1));
}

void GraphicsRenderer::zoomActual()
{
    setZoomLevel(GraphicsRendererPrivate::s_zoomActual[Zoom::table]);
}

float GraphicsRenderer::zoomFactor() const
{
    return d->tableFactor;
}

QPointF GraphicsRenderer::currentZoomFactor() const
{
    return d->zoom;
}

unsigned char GraphicsRenderer::zoomLevel() const
{
    return d->level;
}

void GraphicsRenderer::zoomChanged()
{
    const QPointF oldZoom = d->previousZoom;
    const QPointF newZoom = d->zoom;
    // A copy, because the origin is overwritten next. In origin mode the centre equals the origin,
    // which therefore stays put. Around the view centre its distance is scaled: centre 100, origin
    // 140 and a zoom going from 1 to 2 give 100 + 40 / 1 * 2 = 180.
    const QPoint c = Zoom::mode == 1 ? d->center : d->m_origin;
    QPoint& o = GraphicsRendererPrivate::m_origin;
    o = QPoint(c.x() + int(int((o.x() - c.x()) / oldZoom.x()) * newZoom.x()),
               c.y() + int(int((o.y() - c.y()) / oldZoom.y()) * newZoom.y()));
    const auto rescale = [&](double value, int centre, double from, double to) {
        return (value - centre) / from * to + centre;
    };
    const auto rescalePoint = [&](QPointF p) {
        return QPointF(rescale(p.x(), c.x(), oldZoom.x(), newZoom.x()), rescale(p.y(), c.y(), oldZoom.y(), newZoom.y()));
    };
    // Only positions of anchor kind 0 are widget pixels and must follow the zoom. The other kinds
    // hold logical units that are multiplied by the zoom when placed, so rescaling them would
    // apply it twice.
    for (Cross& cross : d->crosses)
        if ((cross.modeByte & 3) == 0)
            cross.position = rescalePoint(cross.position);
    for (unsigned i = 0; i < d->spriteCount(); ++i) {
        SpriteProvider::Info& info = d->provider->get(i);
        if (info.modeByte == 0)
            info.position = rescalePoint(info.position);
    }
    // One mode byte covers all the boxes, so either every list is rescaled or none is. Only the
    // top left corner moves; the sizes stay logical.
    if ((d->boxModeByte & 3) != 0)
        return;
    for (ContactBoxes::List& list : d->boxes.lists)
        for (ContactItem& item : list.items)
            item.rect.moveTopLeft(rescalePoint(item.rect.topLeft()));
}

void GraphicsRenderer::zoomFit()
{
    // Starts inside out, so that the first extent added replaces all four bounds.
    double left = 7777777, top = 7777777, right = -7777777, bottom = -7777777;
    const auto extend = [&](double x, double y, double w, double h) {
        left = qMin(left, x);
        top = qMin(top, y);
        right = qMax(right, x + w);
        bottom = qMax(bottom, y + h);
    };
    const QPointF z = d->zoom;
    if (d->onionEnabled && d->onionSprite) {
        const Cross& main = d->crosses[Cross::Main];
        const QPointF anchor = d->anchorOf(main.modeByte, main.parentIndex);
        const ImageInfo info = d->onionSprite->imageInformation();
        extend(qRound(int(d->onionOffset.x() * z.x()) + anchor.x()), qRound(int(d->onionOffset.y() * z.y()) + anchor.y()),
               int(info.width * z.x()), int(info.height * z.y()));
    }
    for (unsigned i = 0; i < d->spriteCount(); ++i) {
        const QRect r = d->spriteScreenRect(d->provider->get(i));
        extend(r.x(), r.y(), r.width(), r.height());
    }
    // Only the attack and collision lists count, and only while they are shown.
    for (int list = 0; list < 2; ++list) {
        if (!d->boxes.lists[list].visible)
            continue;
        for (const ContactItem& item : d->boxes.lists[list].items) {
            const QRect r = d->boxScreenRect(item);
            extend(r.x(), r.y(), r.width(), r.height());
        }
    }
    const QSize size = widget() ? widget()->geometry().size() : QSize(d->width, d->height);
    const double boxWidth = right - left;
    const double boxHeight = bottom - top;
    // The room left on each axis after a margin of 30 pixels; it is negative when the content is
    // too large at the current zoom.
    const int h = int(size.width() - boxWidth - 30);
    const int v = int(size.height() - boxHeight - 30);
    // The axis with less room decides. With scale and factor 1, a 630 x 330 view and 300 x 200
    // content, h is 300 and v is 100, so the height gives 300 / 200 = 1.5.
    const float target = v < h ? float(d->zoomScale.x()) * d->tableFactor * float(size.height() - 30) / float(boxHeight)
                               : float(d->zoomScale.x()) * d->tableFactor * float(size.width() - 30) / float(boxWidth);
    const float* row = GraphicsRendererPrivate::s_zoomTable[Zoom::table];
    int best = -1;
    // Takes the largest table factor strictly below the target. If there is none, best stays -1
    // and the zoom is left alone.
    for (int level = 0; level < 16; ++level)
        if (row[level] < target && (best < 0 || target - row[level] < target - row[best]))
            best = level;
    QPoint& o = GraphicsRendererPrivate::m_origin;
    // The shift uses bounds measured at the old zoom, so it has to come before the new level is
    // applied.
    o += QPoint(h / 2 - int(left) + 30, v / 2 - int(top) + 30);
    const int savedMode = Zoom::mode;
    // zoomChanged() reads this mode, so the view centre is forced while the level is applied. The
    // setting is shared, hence it is restored afterwards.
    Zoom::mode = 1;
    if (best >= 0) {
        d->level = quint8(best);
        d->applyZoom(row[best]);
    }
    Zoom::mode = savedMode;
    update();
}

void GraphicsRenderer::setContactBoxes(ContactBoxCode::BoxType type, ContactBoxesCode* boxes)
{
    const int index = int(type) - 1;
    if (index < 0 || index >= ContactBoxes::Lists)
        return;
    // Loading the attack list starts the selection afresh, and the items kept below turn it on
    // again. Load it before the other lists, or the selection state they restored is lost.
    if (index == 0) {
        d->hasSelection = false;
        d->resetSelection(GraphicsRendererPrivate::SelectionReset);
    }
    ContactBoxes::List& list = d->boxes.lists[index];
    list.code = boxes;
    if (!boxes) {
        list.items.clear();
        return;
    }
    // Resizing keeps the existing items, so each one is compared with the node now at the same
    // index, and its selection can survive a reload.
    list.items.resize(int(boxes->count()));
    for (int i = 0; i < list.items.size(); ++i) {
        ContactItem& item = list.items[i];
        item.box = boxes->at(unsigned(i));
        // A missing node leaves a blank item, so that later items still match their index in the
        // code.
        if (!item.box) {
            item = ContactItem();
            continue;
        }
        // A selected item stays as it is when its whole-number values equal the node's, as after
        // updateSelectedBoxes(). Its fractional part then survives for further dragging. If the
        // node differs, the item is reloaded and deselected.
        const bool keep = item.selected && item.roundedRect() == ContactItem::rectOf(item.box).toRect()
                          && item.truncatedDepth() == item.box->depth();
        if (keep) {
            d->hasSelection = true;
            d->updateBoxSelection(item.roundedRect(), item.truncatedDepth());
            continue;
        }
        item.selected = false;
        item.takeNode();
    }
}

ContactBoxesCode* GraphicsRenderer::boxes(ContactBoxCode::BoxType type) const
{
    const int index = int(type) - 1;
    return index >= 0 && index < ContactBoxes::Lists ? d->boxes.lists[index].code : nullptr;
}

void GraphicsRenderer::moveSelectedContactBoxes(QPoint delta)
{
    if (!d->hasSelection)
        return;
    QPointF step(delta);
    // Positions of anchor kind 0 are widget pixels, so the logical step is converted first: a
    // delta of 3 at zoom 2 moves the boxes by 6.
    if ((d->boxModeByte & 3) == 0)
        step = QPointF(delta.x() * int(d->zoom.x()), delta.y() * int(d->zoom.y()));
    d->sizeMoveContact(ContactBoxElement, step);
}

void GraphicsRenderer::updateSelectedBoxes()
{
    // The pointers lead into the lists' own vectors, so no list may gain or lose items until the
    // function is done with them.
    QList<ContactItem*> selected;
    for (ContactBoxes::List& list : d->boxes.lists)
        for (ContactItem& item : list.items)
            if (item.selected && item.box)
                selected << &item;
    if (selected.isEmpty())
        return;
    CodeDocument* document = selected.first()->box->document();
    // Several boxes are written as one document change; a single box needs no bracket.
    const bool grouped = selected.size() > 1 && document;
    if (grouped)
        document->beginChange();
    bool reverted = false;
    for (ContactItem* item : qAsConst(selected)) {
        const QRect rounded = item->roundedRect();
        if (rounded != ContactItem::rectOf(item->box).toRect()) {
            // Puts the corners in order, as a box dragged past its opposite edge has a negative
            // size. With x 10 and width -4 the other edge is 10 - 4 - 1 = 5, so the node gets 5 to
            // 10 and the item a width of 6.
            const int x1 = qMin(rounded.x(), rounded.x() + rounded.width() - 1);
            const int x2 = qMax(rounded.x(), rounded.x() + rounded.width() - 1);
            const int y1 = qMin(rounded.y(), rounded.y() + rounded.height() - 1);
            const int y2 = qMax(rounded.y(), rounded.y() + rounded.height() - 1);
            item->box->setRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
            item->rect = QRectF(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
        }
        // The node may refuse a depth. The item then takes the node's own depth back, so that the
        // two don't drift apart.
        if (item->truncatedDepth() != item->box->depth() && !item->box->setDepth(item->truncatedDepth())) {
            const BoxDepth own = item->box->depth();
            item->depth[0] = own.first;
            item->depth[1] = own.second;
            reverted = true;
        }
    }
    if (grouped)
        document->endChange();
    if (!reverted)
        return;
    // A refused depth makes the stored range stale. It starts inside out and is widened by each
    // box: depths 3 to 8 and 5 to 12 give 3 to 12.
    d->selectionDepth = BoxDepth(GraphicsRendererPrivate::SelectionReset, -GraphicsRendererPrivate::SelectionReset);
    for (ContactItem* item : qAsConst(selected)) {
        d->selectionDepth.first = qMin(d->selectionDepth.first, int(item->depth[0]));
        d->selectionDepth.second = qMax(d->selectionDepth.second, int(item->depth[1]));
    }
    update();
}

void GraphicsRenderer::removeSelectedContactBoxes()
{
    if (!d->hasSelection)
        return;
    // The first item that has a node supplies the document, whether selected or not, so that all
    // removals form one change.
    CodeDocument* document = nullptr;
    for (const ContactBoxes::List& list : d->boxes.lists)
        for (const ContactItem& item : list.items)
            if (!document && item.box)
                document = item.box->document();
    if (document)
        document->beginChange();
    for (ContactBoxes::List& list : d->boxes.lists) {
        QVector<ContactItem> kept;
        for (const ContactItem& item : qAsConst(list.items)) {
            // A selected item without a node is simply dropped, as there is nothing to remove from
            // the code.
            if (!item.selected)
                kept << item;
            else if (item.box)
                item.box->remove(true);
        }
        list.items = kept;
    }
    if (document)
        document->endChange();
    d->resetSelection(GraphicsRendererPrivate::SelectionReset);
    d->hasSelection = false;
}

QList<ContactBoxCode*> GraphicsRenderer::selectedContactBoxes() const
{
    QList<ContactBoxCode*> result;
    if (!d->hasSelection)
        return result;
    for (const ContactBoxes::List& list : d->boxes.lists)
        for (const ContactItem& item : list.items)
            if (item.selected)
                result << item.box;
    return result;
}

QRect GraphicsRenderer::boxesSelectionRect() const
{
    // Converts the logical selection into widget pixels. With the anchor at 100, zoom 2 and a
    // selection from 10 to 19, x is 100 + 20 = 120 and the width is 10 * 2 = 20.
    const QPointF anchor = d->boxAnchor();
    const QRect& s = d->selectionRect;
    return QRect(qRound(anchor.x() + int(s.left() * d->zoom.x())), qRound(anchor.y() + int(s.top() * d->zoom.y())),
                 int((s.right() - s.left() + 1) * d->zoom.x()), int((s.bottom() - s.top() + 1) * d->zoom.y()));
}

// Does nothing by default; a subclass overrides it to react to a new sprite selection.
void GraphicsRenderer::spriteSelectionChanged()
{
}

} // namespace KV
