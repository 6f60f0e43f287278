// What happens when an attack connects: guard or hit, knock-out, targets, sparks, sounds,
// damage, velocities and the state changes of both players.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/hit/mhitterms.h"
#include "engine/support/criticalerror.h"
#include "engine/support/saturated.h"

#include <cmath>

namespace Engine {

namespace {

enum StateType { Stand = 1, Crouch = 2, Air = 3, Lying = 4 };
enum MoveType { Idle = 0, Attack = 1, Hit = 2 };
// The low three bits of an attribute hold state types and the bits above them hold attack kinds;
// catchingOverride needs a match in both parts.
constexpr int c_stateBits = 0x7;
constexpr int c_throwKinds = 0x1C0;

int guardBit(int stateType)
{
    switch (stateType) {
    case Stand:
        return MHitDef::High;
    case Crouch:
        return MHitDef::Low;
    case Air:
        return MHitDef::Air;
    case Lying:
        return MHitDef::Down;
    default:
        return 0;
    }
}

// From the version checked here on, 2 and -2 give the fixed directions 1 and -1. Other values
// follow the attacker: 1 from an attacker with facing -1 gives -1.
int sparkFacingOf(const MPlayer& attacker, int sparkFacing)
{
    const bool extended = attacker.charData && attacker.charData->version >= 0xE0000000;
    if (extended && (sparkFacing == 2 || sparkFacing == -2))
        return sparkFacing / 2;
    return sparkFacing * attacker.facing;
}

// A velocity parameter that is not given keeps the target's velocity on that axis.
float velocityOr(float given, double current)
{
    return notGiven(given) ? float(current) : given;
}

} // namespace

// Damage gathered in hitDamage but not yet taken from life counts too: life 100 with 70 pending
// falls to a further 30, as 30 <= 30. The 64-bit subtraction cannot overflow.
bool MPlayer::takesRemainingLife(int damage, bool mayKill) const
{
    return std::int64_t(life) - hitDamage <= calculateHitDamage(damage, mayKill);
}

// The first active override that shares both a state type and an attack kind with the attribute
// wins, so slot order matters. Null means that none catches the hit.
const MHitOverride* MPlayer::catchingOverride(int attr) const
{
    for (const MHitOverride& o : hitOverride) {
        const int both = o.attr & attr;
        if (o.active && (both & c_stateBits) && (both & ~c_stateBits))
            return &o;
    }
    return nullptr;
}

// Reuses the entry of a target hit before, so the juggle points it has left carry over; a new
// entry starts with the full airJuggle. Returns null when no slot can be had, which landHit checks
// for.
MTarget* MPlayer::targetEntry(MPlayer& target, int hitId)
{
    MTarget* entry = target.findOnTargets(targets.get());
    if (!entry) {
        MTarget made;
        made.player = &target;
        made.playerId = std::int32_t(target.id);
        made.juggle = constants.airJuggle;
        const int index = targets->emplace(0, target.slot, std::move(made));
        if (index < 0)
            return nullptr;
        // A new entry may take a slot before the used ones: its row counts the used slots.
        int row = 0;
        // With slots 0 and 2 in use and the new entry in slot 1, one used slot lies before it, so
        // its row is 1.
        for (int i = 0; i < index; ++i)
            row += targets->itemAt(i) ? 1 : 0;
        targets->itemAdded(row, index, 1);
        entry = targets->itemAt(index);
    }
    // Every contact restarts the binding from zero; landHit fills in the hit's own bind values
    // later.
    entry->hitId = hitId;
    entry->bindPosX = 0.0f;
    entry->bindPosY = 0.0f;
    entry->bindTime = 0;
    return entry;
}

// Works out x along the target's facing and takes y from the attacker. For players facing each
// other, a width of 16 at scale 1 and a spark x of -10 give x1 = 6, so with no offset the spark
// lies 6 units in front of the target's position.
MVector3D MPlayer::sparkPlace(const MPlayer& target) const
{
    const double k = ownerScale(*this);
    const double kT = target.localScale();
    const double x0 = hitDef.sparkXY[0] * k;
    const bool air = target.stateType == Air;
    double x1;
    if (target.facing == facing) {
        const bool beyond = target.pos.x > pos.x;
        const int w = air ? (beyond ? target.constants.airFront : target.constants.airBack)
                          : (beyond ? target.constants.groundFront : target.constants.groundBack);
        x1 = x0 - std::floor(kT * w + 0.5);
    } else {
        const int w = air ? target.constants.airFront : target.constants.groundFront;
        x1 = std::floor(kT * w + 0.5) + x0;
    }
    return MVector3D{target.pos.x + target.facing * (x1 - target.offset.x),
                     pos.y + hitDef.sparkXY[1] * k - offset.y, pos.z};
}

// Runs on the attacker. Guard, knock-out and override are settled first, because they decide
// whether guardHit or landHit takes the contact and whether a target entry is made.
void MPlayer::regularHit(MPlayer& target)
{
    MHitDef& h = hitDef;
    if (target.unhittableTime > 0)
        return;
    if (h.hitOnce) {
        if (!h.active)
            return;
        clearTarget(&target);
    }
    // Guarding takes a target that is in guard, a guard flag that covers its state type, and an
    // attacker that has not asserted Unguardable. A falling target also needs the Falling flag.
    bool guarded = target.guarding && !(h.guardFlag & MHitDef::GetHitOnly)
                   && (!target.fall || (h.guardFlag & MHitDef::Falling)) && (h.guardFlag & guardBit(target.stateType))
                   && !assertSpecial[Unguardable];
    bool knockOut = false;
    // Guard damage that would use up the remaining life breaks the guard: the contact goes on as a
    // hit with a knock-out.
    if (guarded && target.takesRemainingLife(h.guardDamage, h.guardKill)) {
        guarded = false;
        knockOut = true;
        if (g_system)
            g_system->setWinIcon(team, 3);
    } else if (!guarded && target.takesRemainingLife(h.damage, h.kill) && !target.isHelper) {
        if (g_system)
            g_system->playerNoLife(team, target.team, h.attr);
        knockOut = true;
    }
    if (g_system && g_system->noKO)
        knockOut = false;
    // An override catches a guarded hit too; the hit then goes on as not guarded.
    const MHitOverride* override = target.catchingOverride(h.attr);
    // An override cannot be combined with a hit that sends either player to the attacker's chosen
    // states. Leaving here makes no target entry and keeps a hitOnce definition active.
    if (override && (h.p2GetP1State || h.p1StateNo != -1))
        return;
    if (override) {
        guarded = false;
        knockOut = false;
    }
    // An overridden hit gets no entry, so it costs no juggle points and sets no binding.
    MTarget* entry = override ? nullptr : targetEntry(target, h.activationId);
    // Taken before the contact is applied, since the place depends on the target's state type and
    // facing, which the state changes below may alter.
    const MVector3D spark = sparkPlace(target);
    const int sparkFacing = sparkFacingOf(*this, h.sparkFacing);
    bool changed = false;
    if (guarded) {
        addPower(h.guardGetPower);
        pendingHitPause = h.guardPauseTime;
        moveContact = 1;
        moveContactTime = 0;
        target.guardHit(*this, h, facing);
        if (g_system)
            g_system->createSpark(*this, h.guardSparkNo, h.guardSparkNoOwn, spark, sparkFacing != 1, true);
    } else {
        changed = landHit(target, entry, override, knockOut, spark, sparkFacing);
    }
    // Has to follow guardHit, which sets the cornerPushVelOff that is read here.
    if (guarded || changed)
        pushFromCorner(target);
    sprPriority = h.p1SprPriority;
    // Set after landHit, which compares the previous value with the current tick.
    lastHitTick = g_system ? g_system->gameTick : 0;
    target.sprPriority = h.p2SprPriority;
    // With active cleared, the check at the top turns away a second target.
    if (h.hitOnce)
        h.active = false;
}

bool MPlayer::landHit(MPlayer& target, MTarget* entry, const MHitOverride* override, bool knockOut,
                      const MVector3D& spark, int sparkFacing)
{
    MHitDef& h = hitDef;
    // Juggle points are charged for a target that is falling or that this hit makes fall. Clearing
    // h.juggle marks the cost as paid.
    if (!override && entry
        && (target.fall || (h.hitFlag & MHitDef::FallFlag) || (h.airFall != 0 && target.stateType == Air))) {
        entry->juggle = entry->juggle - h.pendingJuggle;
        h.juggle = 0;
    }
    if (!override) {
        const bool differ = facing != target.facing;
        if ((h.p1GetP2Facing == 1 && differ) || (h.p1GetP2Facing < 0 && !differ) || h.p1Facing != 0)
            nextFacing = -facing;
    }
    // A turn decided just above already counts here, so the target is hit according to the side
    // the attacker is about to face.
    const int hitFacing = nextFacing ? nextFacing : int(facing);
    const bool changed = target.hitByAttack(*this, h, float(pos.x), float(pos.y), hitFacing, knockOut,
                                            override && override->forceAir);
    const int gameTick = g_system ? g_system->gameTick : 0;
    if (changed || override) {
        addPower(h.getPower);
        pendingHitPause = h.pauseTime;
        moveContact = 2;
        moveContactTime = 0;
        hitCounters[0] += h.numHits;
        hitCounters[2] += h.numHits;
        // Two targets hit on the same tick with numHits 1 add 2 to the first counter but 1 to this
        // one, because regularHit stores the tick after the first.
        if (lastHitTick < gameTick)
            hitCounters[1] += h.numHits;
        if (g_system)
            g_system->updateComboCounter(team, h.numHits);
        if (!override) {
            if (h.palFX.time > 0 || h.palFX.time == -1)
                target.runningPalFX = h.palFX;
            // Shields both players of a throw from other hits for the pause and one tick more;
            // regularHit turns away a target whose unhittableTime is above zero.
            if (h.attr & c_throwKinds) {
                target.unhittableTime = h.pauseTime + 1;
                unhittableTime = h.pauseTime + 1;
            }
        }
    }
    if (g_system)
        g_system->createSpark(*this, h.sparkNo, h.sparkNoOwn, spark, sparkFacing != 1, false);
    // The override's own state replaces the states of the hit definition; -1 leaves the target's
    // state alone.
    if (override) {
        if (override->stateNo != -1)
            target.changeState(override->stateNo);
        return changed;
    }
    giveHitStates(target, h);
    if (entry) {
        const double k = ownerScale(*this);
        entry->bindPosX = float(h.snapMax[0] * k);
        entry->bindPosY = float(h.snapMax[1] * k);
        entry->bindTime = h.p2BindTime;
    }
    return changed;
}

// The attacker changes first. The target's states are redirected before its state change, so that
// the new number is entered under the given state data.
void MPlayer::giveHitStates(MPlayer& target, const MHitDef& h)
{
    if (h.p1StateNo != -1)
        changeState(h.p1StateNo);
    if (h.p2GetP1State) {
        target.redirectStates(h.p2StateData);
        target.moveType = Hit;
    }
    if (h.p2StateNo != -1) {
        target.clearTarget(nullptr);
        if (g_system)
            g_system->removeHitExplods(target.id);
        target.changeState(h.p2StateNo);
        // Comes after changeState so that the target ends up without control whatever the change
        // did.
        target.ctrl = false;
    }
}

// Pushes the attacker when the target is less than 5 units from either edge: at x 316 with the
// right edge at 320, the distance is 4 and the push starts.
void MPlayer::pushFromCorner(const MPlayer& target)
{
    if (target.pos.x - target.edgeLeft >= 5 && target.edgeRight - target.pos.x >= 5)
        return;
    cornerPush.vel = MVector3D{facing * double(target.cornerPushVelOff), 0, 0};
    cornerPush.decayX = 0.7f;
    cornerPush.threshold = 1.0f;
    cornerPush.time = -1;
}

// Runs on the target. It sets up the guard state, timers and velocities, and stores the damage as
// pending.
bool MPlayer::guardHit(MPlayer& attacker, const MHitDef& h, int hitFacing)
{
    // Within a running series of hits both bars keep their old values, so they are brought level
    // with life at its first contact alone.
    if (moveType != Hit) {
        redLife = life;
        lifeBar = life;
    }
    airJumpsLeft = 0;
    lastAttacker = &attacker;
    hitShakeTime = h.guardShakeTime;
    hitAttr = h.attr;
    hitVel[0] = hitVel[1] = 0;
    hitChainId = h.id;
    hitGuarded = 1;
    if (hitIdBySlot && h.activationId != -1)
        hitIdBySlot[attacker.slot] = h.activationId;
    cornerPushVelOff = 0;
    playHitSound(attacker, h.guardSound);
    resetRedirection();
    switch (int(stateType)) {
    case Stand:
        stateNo = 150;
        break;
    case Crouch:
        stateNo = 152;
        break;
    case Air:
        stateNo = 154;
        break;
    default:
        MGameSystem::error("Guard state error: wrong move type\n");
        criticalError();
    }
    stateTime = 0;
    moveType = Hit;
    ctrl = false;
    guarding = true;
    pendingHitPause = 0;
    hitPauseTime = 0;
    // Velocities are scaled by the attacker's owner and turned by hitFacing: a guard velocity of
    // -5 with hitFacing 1 and scale 1 becomes 5.
    const double k = ownerScale(attacker);
    if (stateType == Air) {
        ctrlTime = h.airGuardCtrlTime;
        hitVel[0] = float(-hitFacing * h.airGuardVelocity[0] * k);
        hitVel[1] = float(h.airGuardVelocity[1] * k);
        cornerPushVelOff = float(h.airGuardCornerPush * k);
    } else {
        hitTime = h.guardHitTime;
        slideTime = h.guardSlideTime;
        ctrlTime = h.guardCtrlTime;
        hitVel[0] = float(-hitFacing * h.guardVelocity * k);
        cornerPushVelOff = float(h.guardCornerPush * k);
    }
    // Added to what earlier contacts left pending; the saturated sum keeps large totals from
    // wrapping.
    hitDamage = saturatedSum(hitDamage, calculateHitDamage(h.guardDamage, h.guardKill));
    if (!isHelper || helperType == 1)
        addPower(h.guardGivePower);
    return true;
}

} // namespace Engine
