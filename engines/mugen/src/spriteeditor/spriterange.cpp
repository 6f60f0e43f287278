/*
 * Selects the sprites a range command works on, and offers the group test on its own.
 */
#include "spriterange.h"

#include "media/msprite.h"
#include "media/msprites.h"

#include <QSet>

bool inGroupRange(const MSprite& sprite, const SaveItemInfo& range)
{
    const MSprite::Properties& p = sprite.properties();
    // Both interval ends count: 3 to 5 takes indexes 3, 4 and 5.
    return p.group == range.group && (!range.interval || (range.start <= p.index && p.index <= range.end));
}

QVector<MSprite*> spritesInRange(const MSprites& sprites, const SaveItemInfo& range, bool skipShared)
{
    QVector<MSprite*> out;
    if (range.range == 0)
        return out;
    QSet<const MSprite::Data*> taken;
    for (unsigned i = 0; i < sprites.count(); ++i) {
        MSprite* sprite = sprites.sprite(i);
        if (!sprite)
            continue;
        if (range.range == 1) {
            // Sprites without an image are not compared, so each of them is taken. If the first
            // and third of three sprites hold one block, the first two are returned.
            if (skipShared && sprite->data() && !sprite->isEmpty()) {
                if (taken.contains(sprite->data()))
                    continue;
                taken.insert(sprite->data());
            }
            out << sprite;
        } else if (inGroupRange(*sprite, range)) {
            out << sprite;
        }
    }
    return out;
}
