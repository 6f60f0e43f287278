// The fight frame's projectile and after-image steps over its players, and their drawing.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectiles.h"

namespace Engine {

namespace {

bool inUse(const MPlayer* p)
{
    return p && p->active;
}

} // namespace

void MGameSystem::updateProjectiles()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (inUse(p) && p->projectiles && runsNow(slot))
            p->projectiles->tick();
    }
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (!inUse(p) || !p->projectiles)
            continue;
        // Projected as the character whose states the player runs.
        const MPlayer* states = p->spriteOwnerSlot >= 0 ? playerList->at(p->spriteOwnerSlot) : p;
        const MCharacterData* data = (states ? states : p)->charData;
        p->projectiles->update(data && data->version >= 0x1010000);
    }
}

void MGameSystem::updateAfterImages()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        if (runsNow(slot))
            playerList->at(slot)->updateAfterImages();
    }
}

void MGameSystem::drawProjectileShadows()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (inUse(p) && p->projectiles)
            p->projectiles->drawShadow();
    }
}

void MGameSystem::drawProjectiles()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (inUse(p) && p->projectiles && canRender(p))
            p->projectiles->draw();
    }
}

void MGameSystem::drawAfterImages()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (!inUse(p) || !canRender(p))
            continue;
        if (p->afterImage)
            p->afterImage->draw(int(p->pos.y), p->sprPriority);
        if (p->projectiles)
            p->projectiles->drawAfterImage();
    }
}

void MGameSystem::drawProjectileDebugInfo()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (inUse(p) && p->projectiles)
            p->projectiles->drawDebugInfo();
    }
}

void MGameSystem::resolveProjectileHits()
{
    const int n = collisionCount;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            collisionList[i]->hitEnemyProjectile(collisionList[j]);
            collisionList[j]->hitEnemyProjectile(collisionList[i]);
        }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            MPlayer& a = *collisionList[i];
            MPlayer& b = *collisionList[j];
            if (b.hitBy[0].attr & b.hitBy[1].attr)
                a.projectileHit(&b);
            if (a.hitBy[0].attr & a.hitBy[1].attr)
                b.projectileHit(&a);
        }
    for (int i = 0; i < n; ++i)
        if (collisionList[i]->projectiles)
            collisionList[i]->projectiles->commitHits();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            collisionList[i]->projectileHitProjectile(collisionList[j]);
}

void MPlayer::updateAfterImages()
{
    if (afterImage && !afterImage->update(screenPacket, remapTable, hitPauseTime <= 0)) {
        afterImage->reset();
        afterImage = nullptr;
    }
    for (unsigned i = 0; projectiles && i < projectiles->capacity(); ++i) {
        MProjectile* p = projectiles->itemAt(int(i));
        if (!p || !p->afterImage || p->state >= MProjectile::Deleted)
            continue;
        if (!p->afterImage->update(p->packet, p->paletteRemap, p->hitPauseTime <= 0)) {
            p->afterImage->reset();
            p->afterImage = nullptr;
        }
    }
}

} // namespace Engine
