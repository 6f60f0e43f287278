#include "graphicsrenderer.h"

#include "kv/graphics/graphicsrenderer_p.h"
#include "kv/media/sprite.h"

#include <QWidget>

namespace {

bool isScaler(int element)
{
    return element >= KV::ScalerTopLeft && element <= KV::ScalerRight;
}

bool isBoxHandle(int element)
{
    return element >= KV::DepthSizerBottomLeft && element <= KV::SizerRight;
}

bool draggable(quint8 mode)
{
    return mode & (0x04 | 0x08);
}

bool hittable(quint8 mode)
{
    return mode & (0x04 | 0x08 | 0x10);
}

} // namespace

namespace KV {

RenderElement GraphicsRendererPrivate::parentElement(quint8 mode, unsigned parent, int& itemIndex) const
{
    switch (mode & 3) {
    case 2:
        return parent < unsigned(Cross::Count) ? RenderElement(MainCrossElement + int(parent)) : ViewElement;
    case 3:
        itemIndex = int(parent);
        return SpriteElement;
    default:
        return ViewElement;
    }
}

RenderElement GraphicsRendererPrivate::hitTestGuides(QPoint point) const
{
    const int g = qRound(qMin(tableFactor, 1.0f)) + 2;
    const int x = m_origin.x() + int(guide.x() * zoom.x()) - 1;
    const int y = m_origin.y() + int(guide.y() * zoom.y()) - 1;
    if (point.x() >= x && point.x() < x + g)
        return VerticalGuideElement;
    if (point.y() >= y && point.y() < y + g)
        return HorizontalGuideElement;
    return ViewElement;
}

RenderElement GraphicsRendererPrivate::hitTestContact(QPoint point, int& itemIndex, int& listIndex) const
{
    if (!hittable(boxModeByte))
        return ViewElement;
    for (int list = ContactBoxes::Lists - 1; list >= 0; --list) {
        if (!boxes.lists[list].visible)
            continue;
        const QVector<ContactItem>& items = boxes.lists[list].items;
        for (int i = items.size() - 1; i >= 0; --i) {
            if (!boxScreenRect(items[i]).contains(point))
                continue;
            itemIndex = i;
            listIndex = list;
            if (boxModeByte & 0x10)
                return parentElement(boxModeByte, boxParentIndex, itemIndex);
            return ContactBoxElement;
        }
    }
    return ViewElement;
}

RenderElement GraphicsRendererPrivate::hitTestCross(QPoint point, int cross, int& itemIndex) const
{
    const Cross& c = crosses[cross];
    const QPixmap& picture = crossImage(Cross::Type(cross));
    if (!c.visible || !hittable(c.modeByte))
        return ViewElement;
    const int pw = int(picture.width() * zoom.x());
    const int ph = int(picture.height() * zoom.y());
    QPointF p = anchorOf(c.modeByte, c.parentIndex);
    if (c.modeByte & 0x20)
        p += zoomed(c.position, c.modeByte);
    const QRect r(qRound(p.x() - pw / 2), qRound(p.y() - ph / 2), pw, ph);
    if (!r.contains(point))
        return ViewElement;
    if (c.modeByte & 0x10)
        return parentElement(c.modeByte, c.parentIndex, itemIndex);
    return RenderElement(MainCrossElement + cross);
}

RenderElement GraphicsRendererPrivate::hitTestBoxHandles(QPoint point) const
{
    if (!hasSelection || clickMode == GraphicsRenderer::DrawContactBoxClick)
        return ViewElement;
    for (int element = SizerTopLeft; element <= SizerRight; ++element)
        if (QRect(sizerFromSelection(element), QSize(8, 8)).contains(point))
            return RenderElement(element);
    for (int element : {int(DepthSizerTopRight), int(DepthSizerBottomLeft)})
        if (depthHandle(element).containsPoint(point, Qt::OddEvenFill))
            return RenderElement(element);
    return ViewElement;
}

RenderElement GraphicsRendererPrivate::hitTestSprites(QPoint point, int& itemIndex) const
{
    const int scaler = q->hitTestSpriteScalers(point);
    if (scaler >= 0)
        return RenderElement(scaler);
    for (int i = int(spriteCount()) - 1; i >= 0; --i) {
        itemIndex = -1;
        const SpriteProvider::Info& info = provider->get(unsigned(i));
        if (!hittable(info.modeByte) && clickMode != GraphicsRenderer::CaptureColorClick)
            continue;
        if (!spriteScreenRect(info).contains(point))
            continue;
        itemIndex = i;
        if (info.modeByte & 0x10)
            return parentElement(info.modeByte, info.parentIndex, itemIndex);
        return SpriteElement;
    }
    return ViewElement;
}

RenderElement GraphicsRendererPrivate::hitTest(QPoint point, int& itemIndex, int& listIndex) const
{
    if (point.x() < 30 || point.y() < 30)
        return ViewElement;
    if (guidesVisible && !m_sprOverGuides) {
        const RenderElement guideHit = hitTestGuides(point);
        if (guideHit != ViewElement)
            return guideHit;
    }
    if (clickMode == GraphicsRenderer::DrawContactBoxClick)
        return ViewElement;
    if (clickMode != GraphicsRenderer::CaptureColorClick) {
        // The drawn handles of a selection come before the boxes they resize.
        RenderElement hit = hitTestBoxHandles(point);
        if (hit == ViewElement && m_contactOverCross)
            hit = hitTestContact(point, itemIndex, listIndex);
        for (int cross = Cross::Extra; hit == ViewElement && cross >= Cross::Main; --cross)
            hit = hitTestCross(point, cross, itemIndex);
        if (hit == ViewElement && !m_contactOverCross)
            hit = hitTestContact(point, itemIndex, listIndex);
        if (hit != ViewElement)
            return hit;
    }
    if (provider) {
        const RenderElement hit = hitTestSprites(point, itemIndex);
        if (hit != ViewElement)
            return hit;
    }
    if (guidesVisible && m_sprOverGuides)
        return hitTestGuides(point);
    return ViewElement;
}

int GraphicsRenderer::hitTestSpriteScalers(QPoint point) const
{
    if (d->selectedSprite < 0 || unsigned(d->selectedSprite) >= d->spriteCount())
        return -1;
    const QRectF e = d->selectedSpriteExtents(nullptr);
    for (int element = ScalerTopLeft; element <= ScalerRight; ++element) {
        const QPoint p = GraphicsRendererPrivate::scalerPos(e, element);
        if (QRect(p.x() - 4, p.y() - 4, 8, 8).contains(point))
            return element;
    }
    return -1;
}

Qt::CursorShape GraphicsRendererPrivate::elementCursor(RenderElement element) const
{
    static const Qt::CursorShape shapes[] = {
        Qt::OpenHandCursor,  Qt::SizeAllCursor,   Qt::SizeAllCursor,   Qt::SizeAllCursor,   Qt::SizeAllCursor,
        Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeHorCursor,
        Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::SizeAllCursor,   Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
        Qt::SizeHorCursor,   Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeFDiagCursor,
        Qt::SizeHorCursor};
    if (element == ViewElement) {
        if (clickMode == GraphicsRenderer::DrawContactBoxClick)
            return Qt::CrossCursor;
        return leftDown ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    }
    if (element == SpriteElement && clickMode == GraphicsRenderer::CaptureColorClick)
        return Qt::CrossCursor;
    if (element < 0 || element > SizerRight)
        return Qt::ArrowCursor;
    return shapes[element];
}

void GraphicsRendererPrivate::sizeMoveContact(RenderElement element, QPointF delta)
{
    if (element == ContactBoxElement) {
        const double dx = boxModeByte & 0x04 ? delta.x() : 0;
        const double dy = boxModeByte & 0x08 ? delta.y() : 0;
        if (!draggable(boxModeByte))
            return;
        for (ContactBoxes::List& list : boxes.lists)
            for (ContactItem& item : list.items)
                if (item.selected)
                    item.rect.translate(dx, dy);
        selectionRect.translate(int(dx), int(dy));
        return;
    }
    if (element == DepthSizerBottomLeft || element == DepthSizerTopRight) {
        const int which = element == DepthSizerTopRight ? 0 : 1;
        const int dragValue = which ? dragDepth.second : dragDepth.first;
        for (ContactBoxes::List& list : boxes.lists) {
            for (ContactItem& item : list.items) {
                if (!item.selected)
                    continue;
                const BoxDepth own = item.box ? item.box->depth() : dragDepth;
                item.depth[which] = delta.y() + (which ? own.second : own.first);
            }
        }
        (which ? selectionDepth.second : selectionDepth.first) = int(delta.y()) + dragValue;
        return;
    }
    const int a1 = dragRect.left(), b1 = dragRect.top(), a2 = dragRect.right(), b2 = dragRect.bottom();
    const int dx = int(delta.x());
    const int dy = int(delta.y());
    QRect n;
    switch (element) {
    case SizerTopLeft:
    case SizerTop:
    case SizerLeft: n = QRect(QPoint(a1 + dx, b1 + dy), QPoint(a2, b2)); break;
    case SizerTopRight: n = QRect(QPoint(a1, b1 + dy), QPoint(a2 + dx, b2)); break;
    case SizerBottomLeft: n = QRect(QPoint(a1 + dx, b1), QPoint(a2, b2 + dy)); break;
    default: n = QRect(QPoint(a1, b1), QPoint(a2 + dx, b2 + dy)); break;
    }
    const double sx = a2 - a1 + 1 ? double(n.right() - n.left() + 1) / (a2 - a1 + 1) : 1.0;
    const double sy = b2 - b1 + 1 ? double(n.bottom() - n.top() + 1) / (b2 - b1 + 1) : 1.0;
    for (ContactBoxes::List& list : boxes.lists) {
        for (ContactItem& item : list.items) {
            if (!item.selected)
                continue;
            const QRect from = item.box ? item.box->rect() : dragRect;
            item.rect = QRectF(n.left() + (from.left() - a1) * sx, n.top() + (from.top() - b1) * sy,
                               (from.right() - from.left() + 1) * sx, (from.bottom() - from.top() + 1) * sy);
        }
    }
    selectionRect = n;
}

bool GraphicsRendererPrivate::captureColor(QPoint point, unsigned char& index) const
{
    if (pressElement != SpriteElement || captureImage.format() != QImage::Format_Indexed8 || hitItem < 0
        || unsigned(hitItem) >= spriteCount())
        return false;
    const QPointF p = spritePoint(unsigned(hitItem));
    const int column = int((point.x() - qRound(p.x())) / zoom.x());
    const int row = int((point.y() - qRound(p.y())) / zoom.y());
    if (column < 0 || row < 0 || column >= captureImage.width() || row >= captureImage.height())
        return false;
    index = captureImage.constScanLine(row)[column];
    return true;
}

void GraphicsRendererPrivate::walkDownBoxes(QPoint point, int previousItem, int previousList)
{
    for (int list = previousList; list >= 0; --list) {
        const QVector<ContactItem>& items = boxes.lists[list].items;
        const int start = list == previousList ? previousItem - 1 : items.size() - 1;
        for (int i = qMin(start, items.size() - 1); i >= 0; --i) {
            if (boxScreenRect(items[i]).contains(point)) {
                hitItem = i;
                hitList = list;
                return;
            }
        }
    }
}

void GraphicsRendererPrivate::pressBox(Qt::KeyboardModifiers modifiers, bool hadSelection)
{
    if (hitList < 0 || hitItem < 0 || hitItem >= boxes.lists[hitList].items.size())
        return;
    QVector<ContactItem>& items = boxes.lists[hitList].items;
    ContactItem& item = items[hitItem];
    const bool shift = modifiers & Qt::ShiftModifier;
    item.selected = shift ? !item.selected : true;
    bool any = false;
    for (const ContactItem& other : qAsConst(items))
        any = any || other.selected;
    hasSelection = (shift && hadSelection) || any;
    if (!hasSelection) {
        resetSelection(SelectionReset);
        return;
    }
    // A toggled-off box must not widen the selection: recompute it over what is selected.
    resetSelection(SelectionReset);
    for (const ContactBoxes::List& list : boxes.lists)
        for (const ContactItem& selected : list.items)
            if (selected.selected)
                updateBoxSelection(selected.roundedRect(), selected.truncatedDepth());
}

void GraphicsRendererPrivate::startDrawing(QPoint point)
{
    clearBoxSelection();
    pressElement = SizerBottomRight;
    selectSprite(-1);
    QVector<ContactItem>& items = boxes.lists[drawList].items;
    ContactItem item;
    item.selected = true;
    const int step = tableFactor > 1 ? int(tableFactor) : 1;
    const QPointF anchor = boxAnchor();
    const QPointF snapped(point.x() - point.x() % step - anchor.x(), point.y() - point.y() % step - anchor.y());
    item.rect = QRectF(snapped.x() / zoom.x(), snapped.y() / zoom.y(), 0, 0);
    items << item;
    hitItem = items.size() - 1;
    hitList = drawList;
    const QPoint corner = item.rect.topLeft().toPoint();
    selectionRect = QRect(corner, corner);
    dragRect = selectionRect;
    selectionDepth = dragDepth = BoxDepth(0, 0);
}

void GraphicsRendererPrivate::dragItem(RenderElement element, QPointF logical, QPointF step)
{
    const bool sprite = element == SpriteElement;
    if (sprite && (hitItem < 0 || unsigned(hitItem) >= spriteCount()))
        return;
    const int cross = element - MainCrossElement;
    quint8& mode = sprite ? provider->get(unsigned(hitItem)).modeByte : crosses[cross].modeByte;
    QPointF& position = sprite ? provider->get(unsigned(hitItem)).position : crosses[cross].position;
    if (!draggable(mode))
        return;
    const QPointF m = (mode & 3) ? logical : step;
    const QPointF applied(mode & 0x04 ? m.x() : 0, mode & 0x08 ? m.y() : 0);
    position += applied;
    const QPoint reported = mode & 0x40 ? applied.toPoint() : position.toPoint();
    if (sprite)
        emit q->itemMoved(GraphicsRenderer::ProviderSpriteItem, hitItem, reported);
    else
        emit q->itemMoved(GraphicsRenderer::ItemType(cross), cross, reported);
}

void GraphicsRendererPrivate::scaleSprite(RenderElement element, QPointF step)
{
    if (selectedSprite < 0 || unsigned(selectedSprite) >= spriteCount())
        return;
    QPointF anchor;
    selectedSpriteExtents(&anchor);
    const QRectF& e = pressExtents;
    const bool movesX = element != ScalerTop && element != ScalerBottom;
    const bool movesY = element != ScalerLeft && element != ScalerRight;
    const bool left = element == ScalerTopLeft || element == ScalerLeft || element == ScalerBottomLeft;
    const bool top = element == ScalerTopLeft || element == ScalerTop || element == ScalerTopRight;
    QPointF scale = pressScale;
    if (movesX) {
        const double old = left ? anchor.x() - e.x() : e.x() + e.width() - anchor.x();
        const double now = left ? old - step.x() : old + step.x();
        if (old != 0)
            scale.setX(qMax(0.25, pressScale.x() * now / old));
    }
    if (movesY) {
        const double old = top ? anchor.y() - e.y() : e.y() + e.height() - anchor.y();
        const double now = top ? old - step.y() : old + step.y();
        if (old != 0)
            scale.setY(qMax(0.25, pressScale.y() * now / old));
    }
    provider->get(unsigned(selectedSprite)).scale = scale;
}

void GraphicsRendererPrivate::releaseDrawnBox()
{
    QVector<ContactItem>& items = boxes.lists[hitList].items;
    if (hitItem < 0 || hitItem >= items.size())
        return;
    ContactItem& item = items[hitItem];
    const QRect r = item.roundedRect();
    const int x1 = qMin(r.x(), r.x() + r.width() - 1);
    const int x2 = qMax(r.x(), r.x() + r.width() - 1);
    const int y1 = qMin(r.y(), r.y() + r.height() - 1);
    const int y2 = qMax(r.y(), r.y() + r.height() - 1);
    ContactBoxCode* box = nullptr;
    if (r.width() != 0 && r.height() != 0)
        box = emit q->appendContactBox(ContactBoxCode::BoxType(hitList + 1), QRect(QPoint(x1, y1), QPoint(x2, y2)));
    if (!box) {
        items.remove(hitItem);
        return;
    }
    item.box = box;
    item.rect = QRectF(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
}

void GraphicsRenderer::keyPressed(int key, Qt::KeyboardModifiers modifiers, bool)
{
    if (key == Qt::Key_Control) {
        d->setCursor(Qt::OpenHandCursor);
        return;
    }
    if (modifiers != Qt::NoModifier && modifiers != Qt::KeypadModifier)
        return;
    if (!d->hasSelection)
        return;
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        removeSelectedContactBoxes();
        update();
        return;
    }
    const int unit = (d->boxModeByte & 3) == 0 ? 1 : 0;
    const QPointF step(unit ? int(d->zoom.x()) : 1, unit ? int(d->zoom.y()) : 1);
    QPointF delta;
    switch (key) {
    case Qt::Key_Left: delta = QPointF(-step.x(), 0); break;
    case Qt::Key_Right: delta = QPointF(step.x(), 0); break;
    case Qt::Key_Up: delta = QPointF(0, -step.y()); break;
    case Qt::Key_Down: delta = QPointF(0, step.y()); break;
    default: return;
    }
    d->sizeMoveContact(ContactBoxElement, delta);
    emit itemReleased(ContactBoxesItem, -1, QPoint());
    update();
}

void GraphicsRenderer::keyReleased(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Control)
        return;
    QWidget* target = widget();
    const QPoint point = target ? target->mapFromGlobal(QCursor::pos()) : QPoint();
    d->setCursor(d->elementCursor(d->hitTest(point, d->hitItem, d->hitList)));
}

void GraphicsRenderer::mouseWheel(int delta)
{
    const int level = qBound(0, delta / 120 + int(d->level), 9);
    setZoomLevel(quint8(level));
}

void GraphicsRenderer::mousePressed(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (button != Qt::LeftButton) {
        if (!d->leftDown)
            d->pressElement = d->hitTest(point, d->hitItem, d->hitList);
        return;
    }
    if (QWidget* target = widget())
        target->setFocus(Qt::OtherFocusReason);
    d->leftDown = true;
    d->moved = false;
    d->lastPoint = d->pressPoint = point;
    if (d->clickMode == DrawContactBoxClick) {
        d->startDrawing(point);
        update();
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        d->pressElement = ViewElement;
        return;
    }
    const int previousItem = d->hitItem;
    const int previousList = d->hitList;
    const bool hadSelection = d->hasSelection;
    const RenderElement element = d->hitTest(point, d->hitItem, d->hitList);
    d->pressElement = element;
    if (!(modifiers & Qt::ShiftModifier) && element <= ContactBoxElement)
        d->clearBoxSelection();
    if (element != SpriteElement && !isScaler(element))
        d->selectSprite(-1);
    if (element == ContactBoxElement) {
        if (hadSelection && previousList >= 0 && previousList < ContactBoxes::Lists)
            d->walkDownBoxes(point, previousItem, previousList);
        d->pressBox(modifiers, (modifiers & Qt::ShiftModifier) && hadSelection);
        update();
        return;
    }
    if (isBoxHandle(element)) {
        d->dragRect = d->selectionRect;
        d->dragDepth = d->selectionDepth;
        update();
        return;
    }
    if (d->clickMode == CaptureColorClick) {
        if (element == SpriteElement && d->hitItem >= 0 && unsigned(d->hitItem) < d->spriteCount()) {
            const Sprite* sprite = d->provider->get(unsigned(d->hitItem)).sprite;
            d->captureImage = sprite ? sprite->image() : QImage();
        }
        unsigned char index = 0;
        if (d->captureColor(point, index))
            emit colorCaptured(index);
    } else if (isScaler(element)) {
        d->pressScale = d->provider->get(unsigned(d->selectedSprite)).scale;
        d->pressExtents = d->selectedSpriteExtents(nullptr);
    } else if (element == SpriteElement) {
        setSelectedSprite(d->hitItem);
    }
    update();
}

void GraphicsRenderer::mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers)
{
    const RenderElement element = d->leftDown ? d->pressElement : d->hitTest(point, d->hitItem, d->hitList);
    d->setCursor(modifiers == Qt::ControlModifier ? Qt::OpenHandCursor : d->elementCursor(element));
    const QPoint o = GraphicsRendererPrivate::m_origin;
    emit cursorChanged(QPoint(int((point.x() - o.x()) / d->zoom.x()), int((point.y() - o.y()) / d->zoom.y())));
    if (!d->leftDown)
        return;
    if (d->clickMode == CaptureColorClick) {
        unsigned char index = 0;
        if (d->captureColor(point, index))
            emit colorCaptured(index);
        return;
    }
    QPoint delta = point - d->lastPoint;
    if (element == ScalerTop || element == ScalerBottom || element == SizerTop || element == SizerBottom)
        delta.setX(0);
    if (element == ScalerLeft || element == ScalerRight || element == SizerLeft || element == SizerRight)
        delta.setY(0);
    const QPointF z = d->zoom;
    QPointF logical(int(delta.x() / z.x()), int(delta.y() / z.y()));
    QPointF step(z.x() > 1 ? qRound(z.x() * logical.x()) : delta.x(), z.y() > 1 ? qRound(z.y() * logical.y()) : delta.y());
    if (element == ViewElement || (z.x() == 1 && z.y() == 1))
        logical = step = QPointF(delta);
    if (element < ScalerTopLeft || element == ContactBoxElement)
        d->lastPoint += step.toPoint();
    if (logical.isNull())
        return;
    d->moved = true;
    if (element == ViewElement)
        GraphicsRendererPrivate::m_origin += step.toPoint();
    else if (element == SpriteElement || (element >= MainCrossElement && element <= ExtraCrossElement))
        d->dragItem(element, logical, step);
    else if (element == HorizontalGuideElement)
        d->guide.ry() += int(logical.y());
    else if (element == VerticalGuideElement)
        d->guide.rx() += int(logical.x());
    else if (element == ContactBoxElement || isBoxHandle(element))
        d->sizeMoveContact(element, (d->boxModeByte & 3) ? logical : step);
    else if (isScaler(element))
        d->scaleSprite(element, step);
    update();
}

void GraphicsRenderer::mouseReleased(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    const RenderElement element = d->pressElement;
    if (element == ViewElement)
        d->setCursor(Qt::OpenHandCursor);
    d->leftDown = false;
    if (button == Qt::RightButton && d->clickMode == DrawContactBoxClick) {
        setPositioningMode();
        emit contactDrawingExit();
    }
    if (button == Qt::LeftButton && d->moved) {
        const bool sprite = element == SpriteElement;
        if ((sprite && d->hitItem >= 0 && unsigned(d->hitItem) < d->spriteCount())
            || (element >= MainCrossElement && element <= ExtraCrossElement)) {
            const int cross = element - MainCrossElement;
            const quint8 mode = sprite ? d->provider->get(unsigned(d->hitItem)).modeByte : d->crosses[cross].modeByte;
            const QPointF position = sprite ? d->provider->get(unsigned(d->hitItem)).position : d->crosses[cross].position;
            const QPoint whole(int((point.x() - d->pressPoint.x()) / d->zoom.x()),
                               int((point.y() - d->pressPoint.y()) / d->zoom.y()));
            if (draggable(mode))
                emit itemReleased(sprite ? ProviderSpriteItem : ItemType(cross), sprite ? d->hitItem : cross,
                                  mode & 0x40 ? whole : position.toPoint());
        } else if (element >= ContactBoxElement && d->clickMode == DrawContactBoxClick) {
            d->releaseDrawnBox();
        } else if (element >= ContactBoxElement) {
            if (draggable(d->boxModeByte))
                emit itemReleased(ContactBoxesItem, d->hitItem, QPoint());
        } else if (isScaler(element) && d->selectedSprite >= 0) {
            emit spriteScaled(d->selectedSprite, d->provider->get(unsigned(d->selectedSprite)).scale);
        }
    } else if (button == Qt::LeftButton && d->clickMode == DrawContactBoxClick && element >= ContactBoxElement) {
        // A click draws nothing: the new item goes again.
        d->releaseDrawnBox();
    }
    d->moved = false;
}

} // namespace KV
