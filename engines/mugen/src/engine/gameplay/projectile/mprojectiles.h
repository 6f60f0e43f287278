#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/background/mdebuggroupedmap.h"
#include "engine/gameplay/projectile/mprojectile.h"

namespace Engine {

class MAnimations;
class MSprites;

// A player's projectiles in a map of fixed capacity, visited in insertion order; the
// debugger sees one row per projectile. Nothing here allocates after create.
class MProjectiles : public MDebugGroupedMap<MProjectile>
{
public:
    // Null when memory runs out.
    static MProjectiles* create(unsigned capacity, MAnimations* animations, MSprites* sprites);
    void release();

    // A copy of the record in the pool; its index, or -1 when the pool is full.
    int add(const MProjectile& projectile);
    // Tells the debugger the record is a new row.
    void added(int index);
    // Flying projectiles with the id; 0 counts them all. count() counts every record.
    int count(int id) const;
    using MDebugGroupedMap::count;
    // Whether a target at stage x stands ahead of one of the projectiles, nearer than its
    // guard distance times the owner's scale k.
    bool withinGuardDistance(double x, double k) const;
    void remove(int index);
    void clear();
    // The hits of this frame take effect: hit pause, miss time and one hit less each; a
    // projectile that ends on its last hit plays its hit action.
    void commitHits();
    // One tick of every projectile of a player that runs this frame.
    void tick();
    // Places every projectile on screen; version11 draws with the flipped projection.
    void update(bool version11);
    void draw();
    void drawShadow();
    void drawAfterImage();
    void drawDebugInfo();

    MAnimations* animations = nullptr;
    MSprites* sprites = nullptr;

private:
    using MDebugGroupedMap::MDebugGroupedMap;

    void tickOne(int index, MProjectile& p);
    // True when the projectile left its bounds this tick.
    bool outOfBounds(const MProjectile& p) const;
    void fly(MProjectile& p);
    // False when the projectile's ending action is over and it goes.
    bool playEnding(MProjectile& p);
    void placeOne(MProjectile& p, bool version11) const;
    void detach(MProjectile& p);
};

} // namespace Engine
