// The Projectile controller, the player's projectile pool and the projectile triggers.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/afterimage/mafterimages.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/platform/msprites.h"
#include "engine/states/machine/controllerrun.h"
#include "engine/states/mprojectilecontroller.h"
#include "engine/states/parametervalues.h"
#include "engine/states/statecontroller.h"

namespace Engine {

namespace {

// An action below -1 warns and plays none.
int actionOrNone(const RecordReader& read, const MInstructionScope& scope, const char* message)
{
    return read.atLeast(scope, -1, -1, message);
}

void readCounts(MProjectile& p, const RecordReader& read, const MProjectileController& r)
{
    p.id = read.notNegative(r.projId, "negative projectile ID");
    p.priority = read.i(r.projPriority);
    p.hitAnim = actionOrNone(read, r.projHitAnim, "illegal projhit actionid");
    p.removeAnim = actionOrNone(read, r.projRemAnim, "illegal projremove actionid");
    p.cancelAnim = actionOrNone(read, r.projCancelAnim, "illegal projcancel actionid");
    p.numHits = read.atLeast(r.projHits, 0, 1, "negative # of projectile hits");
    p.missTime = read.atLeast(r.projMissTime, 0, 2, "negative projectile miss time");
}

// A colour with each channel in -1..255 casts a shadow unless a channel is -1.
void readShadow(MProjectile& p, const RecordReader& read, const MProjectileController& r)
{
    // A colour of 0,0,0 casts a black shadow, while -1,0,0 casts none. A channel such as 256 warns
    // and switches the shadow off without storing any channel.
    const int rgb[3] = {read.i(r.projShadow[0]), read.i(r.projShadow[1]), read.i(r.projShadow[2])};
    bool on = true;
    for (int c = 0; c < 3; ++c) {
        if (rgb[c] < -1 || rgb[c] > 255) {
            read.warn("illegal shadowcolor");
            p.shadowOn = 0;
            return;
        }
        on = on && rgb[c] != -1;
    }
    p.shadowOn = on ? 255 : 0;
    for (int c = 0; on && c < 3; ++c)
        p.shadowColor[c] = static_cast<unsigned char>(rgb[c]);
}

void readMotion(MPlayer& self, MProjectile& p, const RecordReader& read, const MProjectileController& r)
{
    MPlayer* p2 = g_system && g_system->gameType == 1 ? nullptr : self.enemy;
    MVector3F reference;
    MPointF offset;
    int referenceFacing = 1;
    self.relativePosition(nullptr, p2, r.posType, MPlayer::SpaceStage, reference, offset, referenceFacing);
    // For these position types the reference contributes no height of its own; offset.y still
    // counts.
    if (r.posType >= PosTypeFront && r.posType <= PosTypeRight)
        reference.y = 0;
    const float f = float(int(self.facing));
    // An edge position is the camera's x plus the edge's distance from it.
    const float referenceAxes[3] = {reference.x + offset.x, reference.y + offset.y, reference.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Velocity, removal velocity and acceleration are given as seen by the player, so x takes
        // the player's facing: 4 becomes -4 when facing is -1. The start offset instead follows
        // the facing of the reference, which may differ.
        const float sign = axis == 0 ? f : 1.0f;
        // The x offset points ahead of the reference, as an explod's does.
        const float ahead = axis == 0 ? float(referenceFacing) : 1.0f;
        p.pos[axis] = double(referenceAxes[axis]) + self.localToScreen(float(read.i(r.offset[axis]))) * ahead;
        p.vel[axis] = self.localToScreen(read.f(r.velocity[axis])) * sign;
        p.removeVel[axis] = self.localToScreen(read.f(r.remVelocity[axis])) * sign;
        // The multiplier is a ratio, so it is neither converted to screen units nor mirrored.
        p.velMul[axis] = read.f(r.velMul[axis]);
        p.accel[axis] = self.localToScreen(read.f(r.accel[axis])) * sign;
    }
    for (int axis = 0; axis < 2; ++axis) {
        p.scale[axis] = self.localToScreen(read.f(r.projScale[axis]));
        if (self.constants.projDoScale != 0)
            p.scale[axis] *= axis == 0 ? self.constants.xscale : self.constants.yscale;
    }
    // The mirrors are copies, so they are refreshed once position, velocity, acceleration and
    // scale are set.
    p.refreshMirrors();
}

void readBounds(MPlayer& self, MProjectile& p, const RecordReader& read, const MProjectileController& r)
{
    const auto game = [&](const MInstructionScope& scope) { return self.localToScreen(float(read.i(scope))); };
    p.edgeBound = int(game(r.projEdgeBound));
    const MStageView view = g_system ? g_system->currentStageView() : MStageView{};
    const double width = g_system ? g_system->gameCoord.width : 320.0;
    // Half the width seen at the zoomOut factor: 320 at 0.5 gives 640 / 2 = 320. A factor of zero
    // counts as 1 to avoid the division by zero.
    const double half = width / (view.zoomOut != 0 ? view.zoomOut : 1.0f) / 2;
    const double stageBound = game(r.projStageBound);
    // The limits lie half a view plus the projectile's own margin beyond the stage bounds. A right
    // bound of 150, a margin of 40 and a half view of 160 give 350.
    p.rightLimit = int(view.boundRight + stageBound + half);
    p.leftLimit = int(view.boundLeft - stageBound - half);
    p.heightLow = int(game(r.projHeightBound[0]));
    p.heightHigh = int(game(r.projHeightBound[1]));
    p.zHigh = int(game(r.projZBound[1]));
    p.zLow = int(game(r.projZBound[0]));
}

void readPalette(MProjectile& p, MPlayer& source, const RecordReader& read, const MProjectileController& r)
{
    const int group = read.i(r.remapPal[0]);
    const int number = read.i(r.remapPal[1]);
    // Without an own palette the projectile borrows the source's effect and remap table by
    // pointer, so later changes to them show on the projectile too.
    if (read.i(r.ownPal) == 0) {
        p.palFX = source.palFX;
        p.paletteRemap = source.remapTable;
        return;
    }
    p.palFX = nullptr;
    // This points into the projectile itself, so the function must be given the projectile in its
    // pool slot. Run on a local one that is then copied, the copy would point at the local's
    // table.
    p.paletteRemap = &p.ownRemapTable;
    const MSprites* sprites = source.projectiles ? source.projectiles->sprites : source.sprites;
    // A failed remap warns and the launch goes on.
    if (!p.ownRemapTable.takeOwnPalette(*source.remapTable, sprites, group, number))
        source.warningFmt(read.line(), "Projectile invalid remappal %i,%i", group, number);
}

void startAfterImage(MPlayer& self, MProjectile& p, const MProjectileController& r, const MLineInfo* line)
{
    if (!r.afterImage)
        return;
    // An after-image is borrowed from the game's pool unless the projectile already has one. When
    // none can be had, the projectile flies without it.
    if (!p.afterImage && g_system && g_system->afterImages)
        p.afterImage = g_system->afterImages->pop();
    if (p.afterImage)
        self.executeAfterImage(p.afterImage, &p.animation, r.afterImage, line);
}

} // namespace

// Fills a local projectile from the record, copies it into the pool, then finishes the copy in its
// slot, where the animation, after-image and palette are set up. Returns the slot index, or -1
// when there is no pool or it takes no more. The animation, sprites and palette come from
// animSource, or from this player when it is null; motion, team and hit definition are read for
// this player.
int MPlayer::executeProjectile(MPlayer* animSource, const MProjectileController* record, const MLineInfo* line)
{
    const RecordReader read(*this, line);
    const MProjectileController& r = *record;
    MProjectile p;
    readCounts(p, read, r);
    p.team = team;
    p.facing = int(facing);
    p.removeOnHit = read.i(r.projRemove) != 0;
    p.removeTime = read.atLeast(r.projRemoveTime, -1, 1, "illegal projremovetime");
    readShadow(p, read, r);
    readMotion(*this, p, read, r);
    readBounds(*this, p, read, r);
    executeHitDef(p.hitDef, &r.hit, line);
    // These fields are set after executeHitDef() so that its results do not replace them. A hit
    // definition with no attribute stays inactive, and a guard distance of -1 takes the player's
    // constant.
    p.hitDef.id = -1;
    p.hitDef.active = p.hitDef.attr != 0;
    if (p.hitDef.guardDist == -1)
        p.hitDef.guardDist = constants.projAttackDist;
    p.sprPriority = read.i(r.projSprPriority);
    p.pauseMoveTime = read.i(r.pauseMoveTime);
    p.superMoveTime = read.i(r.superMoveTime);
    const int startAction = read.atLeast(r.projAnim, -1, 0, "illegal projanim");
    const int index = projectiles ? projectiles->add(p) : -1;
    if (index < 0)
        return -1;
    MProjectile& q = *projectiles->itemAt(index);
    MPlayer& source = animSource ? *animSource : *this;
    // The source's animation state is copied whole, then pointed at the source's tables and
    // switched to the start action. The tables must be in place before change() so that the action
    // comes from the right character.
    if (source.animState)
        q.animation = *source.animState;
    q.animation.prioritySprites = source.animState ? source.animState->prioritySprites : nullptr;
    q.animation.animations = source.charData ? source.charData->animations.get() : nullptr;
    q.animation.sprites = source.sprites;
    q.animation.change(startAction, false);
    startAfterImage(*this, q, r, line);
    readPalette(q, source, read, r);
    // The addition is announced last, when the slot is completely filled.
    projectiles->added(index);
    recordProjectileLaunch(q.id);
    return index;
}

bool MPlayer::projectileOnGuardDist(const MPlayer& target) const
{
    // localScale() converts the projectile's guard distance before it is compared with the
    // target's stage position.
    return projectiles && projectiles->withinGuardDistance(target.pos.x, localScale());
}

bool MPlayer::createProjectiles()
{
    // A missing game system or a maximum that is not positive gives a pool of 5.
    const unsigned capacity = g_system && g_system->playerProjectileMax > 0 ? unsigned(g_system->playerProjectileMax) : 5u;
    projectiles = MProjectiles::create(capacity, charData ? charData->animations.get() : nullptr, sprites);
    return projectiles != nullptr;
}

void MPlayer::releaseProjectiles()
{
    // release() deletes the pool, so the pointer must be cleared right after it.
    if (projectiles)
        projectiles->release();
    projectiles = nullptr;
}

// Empties the projectile pool but keeps it for further launches, and forgets the last contact and
// the last launched id.
void MPlayer::resetEffects()
{
    if (afterImage)
        afterImage->reset();
    afterImage = nullptr;
    if (projectiles)
        projectiles->clear();
    projectileContact = MProjectileContact{};
    lastProjectileId = -1;
}

// Returns -1 when the controller is of another type and 0 when it was handled, even if no
// projectile could be launched.
int executeProjectileController(ControllerRun& run)
{
    if (run.state.type != CtrlProjectile)
        return -1;
    MPlayer& p = run.player;
    // A player with a root launches with the root's animations, sprites and palette.
    const int index = p.executeProjectile(p.root ? p.root : &p, &run.record<MProjectileController>(), run.line());
    MProjectile* projectile = index >= 0 ? p.projectiles->itemAt(index) : nullptr;
    if (projectile) {
        p.lastProjectileId = projectile->id;
        // The damage is scaled once at launch and kept in the projectile, so its later hits start
        // from the scaled values.
        projectile->hitDef.damage = p.calculateDamage(projectile->hitDef.damage);
        projectile->hitDef.guardDamage = p.calculateDamage(projectile->hitDef.guardDamage);
    }
    return 0;
}

bool MTriggerReadings::projectileCount(const MPlayer& player, int projectileId, int& count)
{
    // Without a pool the reading fails and count is left untouched.
    if (!player.projectiles)
        return false;
    count = player.projectiles->count(projectileId);
    return true;
}

bool MTriggerReadings::projectileContact(const MPlayer& player, int& kind, int& projectileId, int& ticks)
{
    // The hit code sets kind to 1 for a guarded hit, 2 for an unguarded hit and 3 for a cancel,
    // with the ticks starting from 0.
    kind = player.projectileContact.kind;
    projectileId = player.projectileContact.id;
    ticks = player.projectileContact.time;
    return true;
}

} // namespace Engine
