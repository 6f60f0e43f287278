// The fight frame's projectile steps over its players.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/projectile/mprojectiles.h"

namespace Engine {

// Player attacks on projectiles come first, then projectiles on players, and those hits are
// committed before projectiles meet each other. The first two pair loops try both directions of a
// pair, since the hit methods they call work one way.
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
            if (b.mayBeHitAtAll())
                a.projectileHit(&b);
            if (a.mayBeHitAtAll())
                b.projectileHit(&a);
        }
    // A projectile may hit several players in the pass above, and the commit charges it one hit
    // for them together. One that spends its last hit here and has removeOnHit set leaves the
    // flying state, so it takes no part in the clashes below.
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
        // A false result from update() ends the after-image, which is reset before the pointer to
        // it is dropped.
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
