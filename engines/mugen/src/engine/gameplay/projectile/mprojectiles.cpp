/*
 * Runs a player's projectiles from launch to removal and draws them. tick() moves flying
 * projectiles and plays the endings of the others, freeing a slot when its ending is over.
 * update() turns stage positions into render packets, which the drawing methods read, so it has to
 * run before them. Hits on players are noted in the projectiles by the hit pass and take effect in
 * commitHits(). Before a slot is emptied, detach() gives up what the projectile has borrowed.
 */
#include "engine/gameplay/projectile/mprojectiles.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/animation/manimation.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"

#include <cmath>
#include <new>

namespace Engine {

namespace {

constexpr MColor HurtBoxes = mColor(0, 0, 255);
constexpr MColor AttackBoxes = mColor(255, 0, 0);

const MStageView& view()
{
    // Without a game system a default view stands in, so callers need no null check.
    static const MStageView identity;
    return g_system ? g_system->currentStageView() : identity;
}

bool drawn(const MProjectile& p)
{
    return p.state >= MProjectile::Flying && p.state <= MProjectile::Hit;
}

// The user effect and remap of a projectile while it draws.
class DrawSetup
{
public:
    // The effect and remap table are global to drawing, so the previous values are saved here and
    // put back by the destructor.
    explicit DrawSetup(const MProjectile& p) : m_userPalFX(MGraphicsSystem::m_userPalFX), m_remap(MSprites::s_remapTable)
    {
        MGraphicsSystem::setPaletteFX(p.palFX);
        MSprites::s_remapTable = p.paletteRemap;
    }
    ~DrawSetup()
    {
        MGraphicsSystem::setPaletteFX(m_userPalFX);
        MSprites::s_remapTable = m_remap;
    }
    // A copy would restore the saved values a second time.
    DrawSetup(const DrawSetup&) = delete;
    DrawSetup& operator=(const DrawSetup&) = delete;

private:
    const MPalFXInfo* m_userPalFX;
    const MPaletteRemapTable* m_remap;
};

} // namespace

MProjectiles* MProjectiles::create(unsigned capacity, MAnimations* animations, MSprites* sprites)
{
    MProjectiles* pool = new (std::nothrow) MProjectiles(capacity, 0);
    if (!pool)
        return nullptr;
    // Returns null both when memory runs out and when the pool reports itself invalid after
    // construction.
    if (!pool->isValid()) {
        delete pool;
        return nullptr;
    }
    pool->animations = animations;
    pool->sprites = sprites;
    return pool;
}

// The pool deletes itself, so it must have come from create() and the caller must drop its
// pointer.
void MProjectiles::release()
{
    clear();
    delete this;
}

int MProjectiles::add(const MProjectile& projectile)
{
    return emplace(0, 0, MProjectile(projectile));
}

void MProjectiles::added(int index)
{
    // The row is the number of filled slots before the index: with slots 0 and 2 filled, index 3
    // is row 2.
    int row = 0;
    for (int i = 0; i < index; ++i)
        row += itemAt(i) ? 1 : 0;
    if (itemAt(index))
        itemAdded(row, index, 1);
}

int MProjectiles::count(int id) const
{
    int n = 0;
    for (unsigned i = 0; i < capacity(); ++i) {
        const MProjectile* p = itemAt(int(i));
        // Projectiles playing an ending are not counted. An id of 0 counts the flying ones of any
        // id.
        n += p && p->state == MProjectile::Flying && (id == 0 || p->id == id) ? 1 : 0;
    }
    return n;
}

bool MProjectiles::withinGuardDistance(double x, double k) const
{
    for (unsigned i = 0; i < capacity(); ++i) {
        const MProjectile* p = itemAt(int(i));
        if (!p)
            continue;
        // Distance is measured along the projectile's facing, so a target behind it is negative
        // and never in range. At x 100, facing -1 and target at 60, ahead is 40, inside a guard
        // distance of 50 at scale 1.
        const double ahead = p->facing * (x - p->pos[0]);
        if (ahead >= 0 && ahead < p->hitDef.guardDist * k)
            return true;
    }
    return false;
}

void MProjectiles::detach(MProjectile& p)
{
    if (p.afterImage) {
        p.afterImage->reset();
        p.afterImage = nullptr;
    }
    p.animation.animations = nullptr;
    p.animation.sprites = nullptr;
    p.animation.prioritySprites = nullptr;
}

void MProjectiles::remove(int index)
{
    MProjectile* p = itemAt(index);
    if (!p)
        return;
    // The row is worked out and the removal announced while the item is still in its slot;
    // afterwards the projectile is detached and the slot freed.
    int row = 0;
    for (int i = 0; i < index; ++i)
        row += itemAt(i) ? 1 : 0;
    itemRemoved(row, 1);
    detach(*p);
    removeAt(index);
}

void MProjectiles::clear()
{
    // Projectiles are detached before the map drops them, so that their after-images are reset.
    for (unsigned i = 0; i < capacity(); ++i)
        if (MProjectile* p = itemAt(int(i)))
            detach(*p);
    MDebugGroupedMap::clear();
}

void MProjectiles::commitHits()
{
    for (unsigned i = 0; i < capacity(); ++i) {
        MProjectile* p = itemAt(int(i));
        if (!p || !p->hitPending)
            continue;
        // One hit is taken however many players were struck in the pass, so a projectile with 3
        // hits that struck two players keeps 2. Losing the last one starts the Hit ending only if
        // removeOnHit is set.
        p->hitPauseTime = p->pendingHitPause;
        p->missTimeLeft = p->pendingMissTime;
        p->hitPending = false;
        p->numHits = p->numHits - 1;
        if (p->numHits <= 0 && p->removeOnHit)
            p->enter(MProjectile::Hit);
    }
}

bool MProjectiles::outOfBounds(const MProjectile& p) const
{
    const double* v = p.vel;
    // A stage limit counts only while the projectile moves outward, so one launched beyond it may
    // fly in.
    if ((p.pos[0] < p.leftLimit && v[0] < 0) || (p.pos[1] < p.heightLow && v[1] < 0) ||
        (p.pos[2] < p.zLow && v[2] < 0) || (p.pos[0] > p.rightLimit && v[0] > 0) ||
        (p.pos[1] > p.heightHigh && v[1] > 0) || (p.pos[2] > p.zHigh && v[2] > 0))
        return true;
    const MStageView& camera = view();
    const double width = g_system ? g_system->gameCoord.width : 320.0;
    const double half = camera.zoom != 0 ? width / camera.zoom / 2 : width / 2;
    // The camera edge counts whatever the direction. With width 320, zoom 1, edgeBound 40 and the
    // camera at 0, x must stay within -200 to 200.
    return p.pos[0] < camera.cameraX - p.edgeBound - half || p.pos[0] > camera.cameraX + p.edgeBound + half;
}

void MProjectiles::fly(MProjectile& p)
{
    for (int axis = 0; axis < 3; ++axis) {
        // The step uses the old velocity, which changes afterwards: velocity 4 with multiplier 0.5
        // and acceleration 1 moves 4 now and 3 next tick.
        p.pos[axis] += p.vel[axis];
        p.vel[axis] = p.vel[axis] * p.velMul[axis] + p.accel[axis];
    }
    // Facing follows the direction of travel and is kept when x velocity is zero.
    if (p.vel[0] < 0)
        p.facing = -1;
    else if (p.vel[0] > 0)
        p.facing = 1;
    if (outOfBounds(p)) {
        p.enter(MProjectile::Removing);
        return;
    }
    if (p.missTimeLeft > 0)
        --p.missTimeLeft;
    if (p.stateTime >= p.removeTime && p.removeTime != -1)
        p.enter(MProjectile::Removing);
}

// Returns false when the ending is over and the slot may be freed. That happens at once if the
// state has no action or its animation has no positive duration.
bool MProjectiles::playEnding(MProjectile& p)
{
    for (int axis = 0; axis < 3; ++axis)
        p.pos[axis] += p.vel[axis];
    const int action = p.stateAction();
    if (action == -1)
        return false;
    // The first tick has already moved with the flight velocity above; the removal velocity
    // applies from the next one.
    if (p.stateTime == 0) {
        for (int axis = 0; axis < 3; ++axis)
            p.vel[axis] = p.removeVel[axis];
        p.animation.change(action, true);
    }
    const MAnimation* current = p.animation.currentAction();
    return current && current->duration > 0 && p.animation.time < current->duration;
}

void MProjectiles::tickOne(int index, MProjectile& p)
{
    p.pauseHeld = false;
    const int pause = g_system ? g_system->activePause : -1;
    if (pause >= 0) {
        // During a pause the projectile goes on until its age passes the move time: with 0 it
        // still runs at age 0 and is held at age 1. A move time of -1 exempts it.
        const int moveTime = pause == 1 ? p.superMoveTime : p.pauseMoveTime;
        if (moveTime != -1 && p.time > moveTime) {
            p.pauseHeld = true;
            return;
        }
    }
    if (p.hitPauseTime <= 0) {
        if (p.state >= MProjectile::Deleted) {
            // The projectile is gone after remove(), so p must not be touched again and the
            // function returns.
            remove(index);
            return;
        }
        if (p.state == MProjectile::Flying) {
            fly(p);
        } else if (!playEnding(p)) {
            remove(index);
            return;
        }
    }
    p.animation.sprPriority = p.sprPriority;
    // The animation advances even during a hit pause, while movement, age and state time stand
    // still.
    p.animation.tick();
    if (p.hitPauseTime > 0) {
        p.hitPauseTime = p.hitPauseTime - 1;
    } else {
        p.time = p.time + 1;
        ++p.stateTime;
    }
    p.refreshMirrors();
}

void MProjectiles::tick()
{
    for (unsigned i = 0; i < capacity(); ++i)
        if (MProjectile* p = itemAt(int(i)))
            tickOne(int(i), *p);
}

void MProjectiles::placeOne(MProjectile& p, bool version11) const
{
    const MStageView& v = view();
    p.renderScale = v.screenScale * v.zoom * v.depthScale(p.pos[2]);
    // Adding 0.5 before floor() rounds to the nearest pixel, so 10.6 becomes 11.
    double x = std::floor((p.pos[0] - v.cameraX) * p.renderScale + v.centerX + 0.5);
    double y = std::floor(v.baseY(p.renderScale) + p.pos[1] * p.renderScale + p.pos[2] + 0.5);
    if (v.extraOffsetOn) {
        // A coordinate of exactly 0 is left without the extra offset.
        if (x != 0)
            x -= v.screenScale * v.extraOffset[0];
        if (y != 0)
            y -= v.screenScale * v.extraOffset[1];
    }
    p.packet = MRenderPacket{};
    p.packet.posX = float(x);
    p.packet.posY = float(y);
    p.packet.scaleX = float(p.scale[0] * p.renderScale);
    p.packet.scaleY = float(p.scale[1] * p.renderScale);
    p.packet.flip = p.facing != 1 ? 1 : 0;
    p.packet.flags = version11 ? 0x409u : 9u;
}

void MProjectiles::update(bool version11)
{
    for (unsigned i = 0; i < capacity(); ++i) {
        MProjectile* p = itemAt(int(i));
        // Projectiles in the Deleted state get no new packet and are not drawn.
        if (p && drawn(*p))
            placeOne(*p, version11);
    }
}

void MProjectiles::draw()
{
    for (unsigned i = 0; i < capacity(); ++i) {
        const MProjectile* p = itemAt(int(i));
        if (!p || !drawn(*p))
            continue;
        // The setup must live until the draw call returns, since its destructor restores the
        // previous effect and remap.
        const DrawSetup setup(*p);
        p->animation.draw(p->packet, MPointF{1.0f, 1.0f});
    }
}

void MProjectiles::drawShadow()
{
    for (unsigned i = 0; i < capacity(); ++i) {
        const MProjectile* p = itemAt(int(i));
        if (!p || !drawn(*p) || !p->shadowOn)
            continue;
        const DrawSetup setup(*p);
        MGraphicsSystem::drawShadow(&p->animation, p->packet, float(p->pos[1]), 0.0f, MPointF{1.0f, 1.0f});
    }
}

void MProjectiles::drawAfterImage()
{
    for (unsigned i = 0; i < capacity(); ++i) {
        const MProjectile* p = itemAt(int(i));
        if (p && p->afterImage)
            p->afterImage->draw(int(p->pos[1]), p->sprPriority);
    }
}

void MProjectiles::drawDebugInfo()
{
    for (unsigned i = 0; i < capacity(); ++i) {
        const MProjectile* p = itemAt(int(i));
        const MAnimElement* element = p ? p->animation.element : nullptr;
        if (!element)
            continue;
        // The boxes are placed from the last packet, so they match the sprite as update()
        // positioned it.
        const MPointF position{p->packet.posX, p->packet.posY};
        const MPointF scale{p->renderScale, p->renderScale};
        if (element->clsn2)
            element->clsn2->draw(position, scale, HurtBoxes, p->facing, false);
        if (element->clsn1)
            element->clsn1->draw(position, scale, AttackBoxes, p->facing, false);
    }
}

} // namespace Engine
