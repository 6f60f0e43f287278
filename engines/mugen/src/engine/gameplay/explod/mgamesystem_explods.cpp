// The game block's explod pools: made with the game, the system pool ticked by the game
// flow, sparks and hit removals for the fight, menu items drawn through system explods.
#include "engine/flow/mgamesystem.h"

#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/explod/mexplod.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mvector3d.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mmenuitem.h"

namespace Engine {

// The system pool is made in any case, the fight's pool only on request, so the functions below
// test for each pool before using it. Only the fight's pool gets the priority sprites and reports
// to the debugger.
bool MGameSystem::createExplodPools(bool playerExplods)
{
    if (playerExplods) {
        explods = MExplods::create(unsigned(explodMax), prioritySprites, true);
        if (!explods)
            fatalError("Can't allocate explods\n");
    }
    sysExplods = MExplods::create(unsigned(sysExplodMax), nullptr, false);
    if (!sysExplods)
        fatalError("Can't allocate sysexplods\n");
    return true;
}

void MGameSystem::releaseExplodPools()
{
    if (explods)
        explods->release();
    if (sysExplods)
        sysExplods->release();
    // Both pointers are cleared so the tests in the other functions find no pool.
    explods = sysExplods = nullptr;
}

void MGameSystem::updateSystemExplods()
{
    // Free slots need no test here, since update ignores them.
    for (unsigned i = 0; sysExplods && i < sysExplods->capacity(); ++i)
        sysExplods->update(int(i));
}

void MGameSystem::clearSystemExplods()
{
    if (sysExplods)
        sysExplods->clear();
}

// The spark's index is dropped: it runs on its own until its remove time. The flip becomes bit 0
// of the explod's flip.
void MGameSystem::createSpark(MPlayer& owner, int anim, bool ownAnim, const MVector3D& place, bool flip, bool guard)
{
    if (explods)
        explods->createFromPlayer(owner, anim, ownAnim, place, flip ? 1 : 0, guard);
}

MExplod* MGameSystem::createDust(int sprPriority)
{
    if (!explods || !fightScreen)
        return nullptr;
    const int index =
        explods->createFromAnimation(120, fightScreen->commonFxAnimations, fightScreen->commonFxSprites, true);
    if (index < 0)
        return nullptr;
    MExplod& dust = *explods->slot(index);
    // The same scale as createFromPlayer gives a common spark.
    dust.scale[0] = dust.scale[1] = double(fightScreen->commonFxScale) * motifScale;
    dust.animation->sprPriority = sprPriority;
    // The pointer leads into the pool, so it means this dust only until the slot is freed and used
    // again.
    return &dust;
}

void MGameSystem::placeDust(MExplod& dust, MPointF screenAt)
{
    // Converts the by-value copy in place, so the caller's point is unchanged. The depth is not
    // touched.
    screenToStage(screenAt);
    dust.pos[0] = screenAt.x;
    dust.pos[1] = screenAt.y;
}

void MGameSystem::removeHitExplods(int playerId)
{
    if (explods)
        explods->getHit(playerId);
}

void MGameSystem::removeExplods(int playerId)
{
    if (explods)
        explods->remove(playerId, -1);
}

void MGameSystem::letGoOfHelper(const MPlayer& helper)
{
    if (explods)
        explods->letGoOf(helper);
}

// Returns false when there is no pool to ask, which is not the same as a count of 0.
bool MTriggerReadings::explodCount(const MPlayer& player, int explodId, int& count)
{
    if (!g_system || !g_system->explods)
        return false;
    count = g_system->explods->count(player.id, explodId);
    return true;
}

namespace {

// A new explod of the item's kind, or -1 when what it needs is missing.
int createItemExplod(MExplods& pool, const MMenuItem& item, MSprites* sprites, MAnimations* animations,
                     MFont* const* fonts)
{
    switch (item.kind) {
    case MMenuItem::Sprite:
        return sprites ? pool.createFromSprite(item.spriteGroup, item.spriteIndex, sprites) : -1;
    case MMenuItem::Animation:
        return sprites && animations ? pool.createFromAnimation(item.action, animations, sprites, true) : -1;
    case MMenuItem::Text: {
        const MFontItem& f = item.fontItem;
        // Only font numbers 0 to 9 are looked up; any other ends like a missing font, with no
        // explod.
        const MFont* font = fonts && f.font >= 0 && f.font < 10 ? fonts[f.font] : nullptr;
        if (!font)
            return -1;
        return pool.createFromText(item.text, font, f.bank, MFont::AlignmentType(f.alignment), f.red, f.green,
                                   f.blue);
    }
    default:
        return -1;
    }
}

} // namespace

// Finds the item's explod or makes it, then writes the item's settings to it, so it can be called
// again while the item shows.
int menuItemExplod(MExplods& pool, const MMenuItem& item, MSprites* sprites, MAnimations* animations,
                   MFont* const* fonts, MPointF at)
{
    if (item.kind == MMenuItem::None)
        return -1;
    // The player and explod id pair identifies the item: a repeat call keeps the slot and its
    // running time, and two items with the same pair would share one explod.
    int index = pool.find(item.explodPlayer, item.explodId);
    const bool created = index < 0;
    if (created)
        index = createItemExplod(pool, item, sprites, animations, fonts);
    // A failed create leaves -1, for which slot gives null.
    MExplod* e = pool.slot(index);
    if (!e)
        return -1;
    e->player = item.explodPlayer;
    e->id = item.explodId;
    e->posType = 3;
    e->layer = item.layer;
    e->flip = e->flip | (item.facing == -1 ? 1 : 0) | (item.vFacing == -1 ? 2 : 0);
    e->space = MExplod::Screen;
    e->ignoreHitPause = true;
    e->startPos[0] = at.x + item.offset.x;
    e->startPos[1] = at.y + item.offset.y;
    // Times are set only for a new explod, so showing an item again does not change when it ends.
    // A display time of -2 on an animation keeps the length createFromAnimation set, say 40 for a
    // 40-tick action.
    if (created) {
        const bool animationLength = item.displayTime == -2 && item.kind == MMenuItem::Animation;
        const int time = animationLength ? int(e->removeTime) : item.displayTime;
        e->removeTime = time;
        e->superMoveTime = time;
        e->pauseMoveTime = time;
    }
    // Position and scale are written afresh on each call, because showMenuItemExplod then rescales
    // the explod with scaleCoords.
    e->pos[0] = e->startPos[0];
    e->pos[1] = e->startPos[1];
    e->scale[0] = item.scale.x;
    e->scale[1] = item.scale.y;
    e->angle = item.angle;
    e->xAngle = item.xAngle;
    e->yAngle = item.yAngle;
    e->externalText = item.externalText;
    for (int edge = 0; edge < 4; ++edge)
        e->window[edge] = item.window[edge];
    e->textMode = item.textWrap;
    e->refreshMirrors();
    return index;
}

// Expects the index from menuItemExplod; a -1 from there does nothing.
void showMenuItemExplod(MExplods& pool, int slot, MPointF factors, bool drawNow)
{
    MExplod* e = pool.slot(slot);
    if (!e)
        return;
    e->scaleCoords(factors);
    if (!drawNow)
        return;
    // Steps a new animation once ahead of its first drawing.
    if (e->time == 0 && e->type == MExplod::Animation)
        pool.update(slot);
    e->draw();
    // Keeps the pool's own draw passes from drawing the item a second time.
    e->drawnDirectly = true;
    // Frees the slot right after drawing if the item was to show for 0 or 1 ticks; longer and
    // endless ones stay.
    pool.remove(slot);
}

} // namespace Engine
