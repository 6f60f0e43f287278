/*
 * Resizes sprites, moves their axes to match, and scales the contact boxes of the frames that show
 * them. For each sprite changeOf() gathers what the scaling needs, resizeSprite() works on that
 * copy, and store() writes image and axis back; ranges 1 and 2 put the middle step on the thread
 * pool. The boxes are a separate pass: resizedImages() collects the image blocks, and
 * scaleContactBoxes() finds the frames by them.
 */
#include "spriteresize.h"

#include "spriteeditor/spritebatches.h"
#include "spriteeditor/spriterange.h"

#include "media/mpalette.h"
#include "media/msprite.h"
#include "media/msprites.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/contactboxcode.h"
#include "kv/code/contactboxescode.h"
#include "kv/code/framecode.h"

#include <QHash>
#include <QList>

namespace {

SpriteChangeSize changeOf(MSprite* sprite, const ResizeSprInfo& info)
{
    SpriteChangeSize change;
    change.sprite = sprite;
    change.image = sprite->image(MSprite::NoPalette);
    const KV::ImageInfo size = sprite->imageInformation();
    // The product is truncated: a width of 33 at 0.5 gives 16, and a width of 1 gives 0, which
    // resizeSprite() treats as nothing to do.
    change.size = QSize(int(size.width * info.xScale), int(size.height * info.yScale));
    // The colours are copied so that the pool task need not read the palette; without one, all 256
    // entries are filled with the same black.
    if (auto* palette = static_cast<MPalette*>(sprite->palette()))
        palette->colors(change.colors);
    else
        std::fill(std::begin(change.colors), std::end(change.colors), KV::RGBA(0, 0, 0, 255));
    change.filter = KV::ImageResizeFilter(info.filter);
    return change;
}

// Stores one result: in place for every holder of a shared image, or shared with an equal
// image for this sprite alone.
void store(const SpriteChangeSize& item, bool inPlace, const QHash<const MSprite::Data*, QVector<MSprite*>>& holders)
{
    if (item.image.isNull())
        return;
    // This is the key into the holders table, so it is read before setImage() can give the sprite
    // another block.
    const MSprite::Data* block = item.sprite->data();
    item.sprite->setImage(item.image, inPlace ? KV::ShareInPlace : KV::Share);
    if (item.shift.isNull())
        return;
    // The default covers a block the table lacks: then the axis of this sprite alone moves.
    if (inPlace)
        for (MSprite* holder : holders.value(block, {item.sprite}))
            holder->setOffset(holder->offset() + item.shift);
    else
        item.sprite->setOffset(item.sprite->offset() + item.shift);
}

QHash<const MSprite::Data*, QVector<MSprite*>> imageHolders(const MSprites& sprites)
{
    QHash<const MSprite::Data*, QVector<MSprite*>> holders;
    for (unsigned i = 0; i < sprites.count(); ++i)
        if (MSprite* sprite = sprites.sprite(i))
            holders[sprite->data()] << sprite;
    return holders;
}

} // namespace

void resizeSprite(SpriteChangeSize* change)
{
    const int width = change->image.width();
    const int height = change->image.height();
    if (width == 0 || height == 0 || change->size.isEmpty()) {
        // Nothing to scale, and nothing to divide the axis by.
        change->image = QImage();
        return;
    }
    // For ranges 1 and 2 this read happens on a pool thread, so no axis may be written until the
    // batches have finished.
    const QPoint axis = change->sprite->offset();
    // The factors come from the truncated size, not from the dialog: 33 to 16 gives about 0.485,
    // so an axis x of 20 becomes int(9.69) = 9 and the shift is -11.
    const double sx = double(change->size.width()) / width;
    const double sy = double(change->size.height()) / height;
    change->shift = QPoint(int(axis.x() * sx) - axis.x(), int(axis.y() * sy) - axis.y());
    change->image = KV::resizeImage(change->image, change->size, change->colors, change->filter);
}

void resizeSprites(MSprites& sprites, MSprite* current, const ResizeSprInfo& info, KV::JobStats* job,
                   int threads)
{
    const bool inPlace = info.range != 2;
    sprites.beginChange();
    if (info.range == 0) {
        if (current) {
            SpriteChangeSize item = changeOf(current, info);
            resizeSprite(&item);
            store(item, true, imageHolders(sprites));
        }
        sprites.endChange();
        return;
    }
    QVector<SpriteChangeSize> items;
    for (MSprite* sprite : spritesInRange(sprites, info, inPlace))
        items.append(changeOf(sprite, info));
    const SpriteBatches batches(items.size(), threads);
    if (job)
        job->setMaximum(batches.jobMaximum());
    batches.run(items, resizeSprite, job);
    // run() finishes its batches even after a cancel, so the test stands here, ahead of the first
    // store.
    if (!job || !job->wasCancelled()) {
        const auto holders = inPlace ? imageHolders(sprites) : QHash<const MSprite::Data*, QVector<MSprite*>>();
        for (const SpriteChangeSize& item : qAsConst(items)) {
            store(item, inPlace, holders);
            if (job) {
                job->incrementValue();
                if (job->wasCancelled())
                    break;
            }
        }
    }
    sprites.endChange();
}

// The set holds block addresses, so it matches frames only while their sprites still use the
// blocks recorded here.
QSet<const void*> resizedImages(const MSprites& sprites, MSprite* current, const SaveItemInfo& range)
{
    QSet<const void*> images;
    if (range.range == 0) {
        if (current)
            images.insert(current->data());
        return images;
    }
    for (MSprite* sprite : spritesInRange(sprites, range, false))
        images.insert(sprite->data());
    return images;
}

void scaleContactBoxes(KV::Animations& animations, const QSet<const void*>& images, double xScale,
                       double yScale)
{
    QList<KV::ContactBoxesCode*> lists;
    // Without this, a list shared by two frames would be scaled twice, at 0.5 down to a quarter.
    QSet<const KV::ContactBoxesCode*> seen;
    for (unsigned a = 0; a < animations.count(); ++a) {
        const KV::AnimationCode* animation = animations.at(a);
        if (!animation)
            continue;
        for (const KV::FrameCode* frame : animation->frames()) {
            const auto* sprite = dynamic_cast<const MSprite*>(frame ? frame->sprite() : nullptr);
            if (!sprite || !images.contains(sprite->data()))
                continue;
            for (auto type : {KV::ContactBoxCode::Attack, KV::ContactBoxCode::Collision})
                if (KV::ContactBoxesCode* list = frame->contactBoxes(type); list && !seen.contains(list)) {
                    seen.insert(list);
                    lists << list;
                }
        }
    }
    QList<KV::ContactBoxCode*> boxes;
    for (const KV::ContactBoxesCode* list : qAsConst(lists))
        for (unsigned i = 0; i < list->count(); ++i)
            if (KV::ContactBoxCode* box = list->at(i))
                boxes << box;
    if (boxes.isEmpty())
        return;
    animations.beginChange();
    for (KV::ContactBoxCode* box : qAsConst(boxes)) {
        const QRect r = box->rect();
        // A QRect's right edge is left + width - 1, hence the -1 below: x from 10 to 19 has width
        // 10, and at 1.5 gives x1 = 15 and x2 = 15 + 15 - 1 = 29.
        const int x1 = int(r.left() * xScale);
        const int y1 = int(r.top() * yScale);
        const int x2 = x1 + int(r.width() * xScale) - 1;
        const int y2 = y1 + int(r.height() * yScale) - 1;
        box->setRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
    }
    animations.endChange();
}
