/*
 * Deletes a group's sprites or moves them to another group. Both commands hand their own action to
 * one shared walk, which picks the matches, both interval ends included, and counts them.
 */
#include "spritegroups.h"

#include "media/msprite.h"
#include "media/msprites.h"

#include <functional>

namespace {

// Calls `change` on every matching sprite, from the last position to the first, as one
// undo step.
int forMatching(MSprites& sprites, int group, bool entireGroup, int start, int end,
                const std::function<void(MSprite&, unsigned)>& change)
{
    int matched = 0;
    sprites.beginChange();
    // Going backwards, a removal at i shifts only positions already visited; a forward walk would
    // skip the sprite that moves into the gap.
    for (unsigned i = sprites.count(); i-- > 0;) {
        MSprite* sprite = sprites.sprite(i);
        if (!sprite)
            continue;
        // The action may remove the sprite, so this reference must not be read after the call.
        const MSprite::Properties& p = sprite->properties();
        if (p.group == group && (entireGroup || (start <= p.index && p.index <= end))) {
            change(*sprite, i);
            ++matched;
        }
    }
    sprites.endChange();
    return matched;
}

} // namespace

int deleteSpriteGroup(MSprites& sprites, const DelGrpInfo& info)
{
    return forMatching(sprites, info.group, info.entireGroup, info.start, info.end,
                       [&sprites](MSprite&, unsigned position) { sprites.remove(position); });
}

int renameSpriteGroup(MSprites& sprites, const RenGrpInfo& info)
{
    return forMatching(sprites, info.group, info.entireGroup, info.start, info.end,
                       [&info](MSprite& sprite, unsigned) { sprite.setItem({info.newGroup, sprite.properties().index}); });
}
