/*
 * Cuts the empty border off sprites in three stages: copy the images, crop the copies on the
 * thread pool, then store the changed ones from the calling thread. Only the last stage writes to
 * the archive, so a command that cuts nothing or is cancelled earlier opens no change.
 */
#include "spritecrop.h"

#include "spriteeditor/spritebatches.h"
#include "spriteeditor/spriterange.h"

#include "media/msprite.h"
#include "media/msprites.h"

#include "kv/image/imageprocessing.h"

#include <QHash>

#include <algorithm>

void cropSprite(SpriteChange* change)
{
    change->changed = KV::cropImage(change->image, &change->offset, 0);
}

bool cropSprites(MSprites& sprites, const SaveItemInfo& range, KV::JobStats* job, int threads)
{
    const bool inPlace = range.range == 1;
    QVector<SpriteChange> items;
    for (MSprite* sprite : spritesInRange(sprites, range, inPlace))
        items.append({sprite, sprite->image(MSprite::NoPalette), QPoint(), false});
    const SpriteBatches batches(items.size(), threads);
    if (job)
        job->setMaximum(batches.jobMaximum());
    batches.run(items, cropSprite, job);
    const bool anyChanged =
        std::any_of(items.cbegin(), items.cend(), [](const SpriteChange& item) { return item.changed; });
    if (!anyChanged || (job && job->wasCancelled()))
        return false;
    // The holders of each image, so that moving the axes of a shared image stays linear.
    QHash<const MSprite::Data*, QVector<MSprite*>> holders;
    if (inPlace)
        for (unsigned i = 0; i < sprites.count(); ++i)
            if (MSprite* sprite = sprites.sprite(i))
                holders[sprite->data()] << sprite;
    sprites.beginChange();
    for (const SpriteChange& item : qAsConst(items)) {
        if (item.changed) {
            // Read before setImage(), which may give the sprite another block; the holders table
            // is keyed by the old one.
            const MSprite::Data* block = item.sprite->data();
            item.sprite->setImage(item.image, inPlace ? KV::ShareInPlace : KV::Share);
            // With 5 columns cut at the left and 8 rows at the top, an axis of (20, 30) becomes
            // (15, 22).
            if (!item.offset.isNull()) {
                if (inPlace) {
                    for (MSprite* holder : holders.value(block))
                        holder->setOffset(holder->offset() - item.offset);
                } else {
                    item.sprite->setOffset(item.sprite->offset() - item.offset);
                }
            }
        }
        // Unchanged items take a step too, as the maximum counts them. A cancel here keeps what is
        // already stored and still reaches endChange().
        if (job) {
            job->incrementValue();
            if (job->wasCancelled())
                break;
        }
    }
    sprites.endChange();
    return true;
}
