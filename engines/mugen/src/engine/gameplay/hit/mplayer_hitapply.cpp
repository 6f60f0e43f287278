// A hit applied to its target (hit states, velocities, damage, fall, snap), and reversals.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/hit/mhitterms.h"
#include "engine/platform/msoundsystem.h"
#include "engine/support/saturated.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Engine {

namespace {

enum StateType { Stand = 1, Crouch = 2, Air = 3, Lying = 4 };
constexpr int c_throwKinds = 0x1C0;

// Builds the marker notGiven() looks for. The bits are copied because no float literal guarantees
// this exact NaN pattern.
float notGivenFloat()
{
    const std::uint32_t bits = 0xFFFFFFFFu;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A knock-out throws the target further: x grows away, y upwards and at least to the cap.
void knockOutVelocity(float* vel, double yCap)
{
    // With a game width of 320 w is 1, so a velocity of (-4, -3) with a cap of 6 becomes (-6.5,
    // -6): x gains 2.5 in its own direction, and -3 - 2 = -5 is still short of the cap.
    const double w = widthScale();
    // An x of zero has no direction to grow in and stays zero. A downward y, above zero, is left
    // alone below.
    if (vel[0] != 0)
        vel[0] += float((vel[0] > 0 ? 2.5 : -2.5) * w);
    if (vel[1] <= 0)
        vel[1] = float(std::min(vel[1] - 2 * w, -yCap * w));
}

} // namespace

// Fills hitVel from a hit definition's velocity, axis by axis. An unset component keeps the
// target's current velocity, unscaled; a given x is mirrored by hitFacing, so -4 with a facing of
// 1 and k of 1 pushes by +4.
void MPlayer::takeHitVelocity(const float* given, int hitFacing, double k)
{
    hitVel[0] = float(notGiven(given[0]) ? vel.x : -hitFacing * given[0] * k);
    hitVel[1] = float(notGiven(given[1]) ? vel.y : given[1] * k);
}

// Picks the state, velocity and hit time for the target's posture: on its feet, in the air or
// lying. Returns false, with no state entered, for a reversal definition or when the type for that
// posture is TypeNone. fallVelocities tells takeFall() whether to use the definition's fall
// velocities.
bool MPlayer::applyHitState(const MHitDef& h, int f, bool knockOut, double k, bool& fallVelocities)
{
    fallVelocities = true;
    if (h.reversalAttr != 0)
        return false;
    const int type = stateType;
    if (type == Stand || type == Crouch) {
        if (h.groundType == MHitDef::TypeNone)
            return false;
        prevStateNo = int(stateNo);
        // Must come before the state number is chosen: a crouching target forced to stand then
        // goes to 5000 and not 5010.
        if (h.forceStand || knockOut)
            stateType = Stand;
        stateNo = h.groundType == MHitDef::TypeTrip ? 5070 : stateType == Stand ? 5000 : 5010;
        takeHitVelocity(h.groundVelocity, f, k);
        cornerPushVelOff = float(h.groundCornerPush * k);
        if (knockOut) {
            // A flat knock-out on the ground loses a third of its x speed before the boost. At
            // width 320 an x of 6 becomes 3.96 and then 6.46, while y goes from 0 to -6.
            if (!notGiven(h.groundVelocity[1]) && h.groundVelocity[1] == 0)
                hitVel[0] *= 0.66f;
            knockOutVelocity(hitVel, 6);
        }
        // A falling target needs some upward speed to count as launched, so a zero y becomes a
        // tiny one and the air hit time applies.
        if (fall && hitVel[1] == 0) {
            hitVel[1] = -0.001f;
            hitTime = h.airHitTime;
        } else if (hitVel[1] != 0) {
            hitTime = h.airHitTime;
        } else {
            // Only a hit that leaves the target on the ground uses the ground hit and slide times.
            // Animation type 3 is lowered to 2 here.
            hitTime = h.groundHitTime;
            slideTime = h.groundSlideTime;
            if (hitAnimType == 3)
                hitAnimType = 2;
        }
        return true;
    }
    // A lying target that still moves vertically is treated as airborne. Only one at vertical rest
    // reaches the lying branch below.
    if (type != Lying || vel.y != 0) {
        if (h.airType == MHitDef::TypeNone)
            return false;
        prevStateNo = int(stateNo);
        stateNo = h.airType == MHitDef::TypeTrip ? 5070 : 5020;
        takeHitVelocity(h.airVelocity, f, k);
        cornerPushVelOff = float(h.airCornerPush * k);
        hitTime = h.airHitTime;
        if (h.airFall != 0)
            fall = true;
        // Chosen again because airFall may have just set fall, after hitByAttack() made its first
        // choice.
        hitAnimType = fall ? h.fallAnimType : h.airAnimType;
        if (knockOut)
            knockOutVelocity(hitVel, 3);
        return true;
    }
    // Lying targets have no type of their own: the ground type decides whether the hit acts on
    // them.
    if (h.groundType == MHitDef::TypeNone)
        return false;
    prevStateNo = int(stateNo);
    stateNo = 5080;
    takeHitVelocity(h.downVelocity, f, k);
    cornerPushVelOff = float(h.downCornerPush * k);
    // A lying target is lifted off only when the velocity has a vertical part. Without downBounce,
    // takeFall() then drops the definition's fall velocities.
    if (hitVel[1] != 0) {
        hitOffset[1] += float(15 * widthScale());
        hitTime = h.airHitTime;
        fallVelocities = h.downBounce;
    } else {
        hitTime = h.downHitTime;
    }
    return true;
}

// Applies the hit definition h to this player. f is the direction the attack faces, and ax, ay the
// point snapping measures from. A reversal definition returns true after the fall data is taken,
// without damage, shake or a state change here. A normal hit that enters no state returns false,
// though the sound has played and the fields describing the last hit have already changed.
bool MPlayer::hitByAttack(MPlayer& attacker, const MHitDef& h, float ax, float ay, int f, bool knockOut,
                          bool forceAir)
{
    const double k = ownerScale(attacker);
    cornerPushVelOff = 0;
    if (forceAir)
        stateType = Air;
    playHitSound(attacker, h.hitSound);
    // Turns the target when the product of both facings equals p2Facing. With f = 1 and p2Facing =
    // 1, a target facing 1 is turned to -1; one already facing -1 stays.
    if (f * facing == h.p2Facing)
        nextFacing = -facing;
    lastAttacker = &attacker;
    hitAirType = h.airType;
    hitGroundType = h.groundType;
    hitAttr = h.attr;
    hitVel[0] = hitVel[1] = 0;
    hitChainId = h.id;
    hitGuarded = 0;
    // The hit detection reads this entry to refuse a second hit from the same activation. An id of
    // -1 is not recorded.
    if (hitIdBySlot && h.activationId != -1)
        hitIdBySlot[attacker.slot] = h.activationId;
    // A fall flag or a knock-out wins over forceNoFall. With none of them, an earlier fall carries
    // on.
    if ((h.hitFlag & MHitDef::FallFlag) || knockOut)
        fall = true;
    else if (h.forceNoFall)
        fall = false;
    hitAnimType = fall ? h.fallAnimType : h.animType;
    bool fallVelocities = true;
    const bool acted = applyHitState(h, f, knockOut, k, fallVelocities);
    // Compares the facing the target will have with the one expected after the hit: f when
    // p2Facing is -1, else -f. A target that ends up turned the other way swaps high and low
    // reactions, so with f = 1 and p2Facing = 0 this concerns one still facing 1.
    const int after = nextFacing ? nextFacing : int(facing);
    if (after != (h.p2Facing == -1 ? f : -f) && hitAnimType <= 2) {
        const auto swapped = [](int type) {
            return type == MHitDef::TypeHigh ? MHitDef::TypeLow : type == MHitDef::TypeLow ? MHitDef::TypeHigh : type;
        };
        hitGroundType = swapped(hitGroundType);
        hitAirType = swapped(hitAirType);
    }
    if (!acted && h.reversalAttr == 0)
        return false;
    takeFall(h, k, fallVelocities);
    if (h.reversalAttr != 0)
        return true;
    clearTarget(nullptr);
    if (g_system)
        g_system->removeHitExplods(id);
    resetRedirection();
    MSoundSystem::stopItem(slot + 1000);
    // A knock-out replaces the pending damage with the whole remaining life. Otherwise the damage
    // adds to what is already pending.
    hitDamage = knockOut ? int(life) : saturatedSum(hitDamage, calculateHitDamage(h.damage, h.kill));
    // Starts a new count when the target was out of hit for at least two ticks. It has to run
    // before moveType becomes 2 below, and before the increment, so that the first hit counts as
    // 1.
    if (moveType != 2 && ticksOutOfHit >= 2) {
        lifeBar = redLife = life;
        hitCount = 0;
    }
    ++hitCount;
    hitShakeTime = h.shakeTime;
    snapTo(h, ax, ay, f, k);
    airJumpsLeft = 0;
    // Relies on hitShakeTime having been set above.
    raisePauseMoveTime();
    stateTime = 0;
    moveType = 2;
    guarding = false;
    ctrl = false;
    pendingHitPause = 0;
    hitPauseTime = 0;
    if (!isHelper || helperType == 1)
        addPower(h.givePower);
    return true;
}

// Stores what the target needs for falling, scaled by k where the value is a distance or speed.
// hitByAttack() also calls it for reversals.
void MPlayer::takeFall(const MHitDef& h, double k, bool fallVelocities)
{
    // An unset acceleration defaults to 0.35 at a width of 320, thus 0.7 at 640.
    hitYAccel = notGiven(h.yAccel) ? float(0.35 * widthScale()) : float(h.yAccel * k);
    if (h.envShake.time != 0 && g_system)
        g_system->envShake = h.envShake;
    hitFallDamage = h.fallDamage;
    if (fallVelocities) {
        // An unset x must stay marked as unset. Multiplying it by k could change the marker's
        // bits, so it is written afresh.
        fallVel[0] = notGiven(h.fallVelocity[0]) ? notGivenFloat() : float(h.fallVelocity[0] * k);
        fallVel[1] = float(h.fallVelocity[1] * k);
    } else {
        fallVel[0] = notGivenFloat();
        fallVel[1] = 0;
    }
    fallRecover = h.fallRecover;
    fallRecoverTime = h.fallRecoverTime;
    fallKill = h.fallKill;
    fallTime = 0;
    fallEnvShake.time = h.fallEnvShake.time;
    fallEnvShake.dir = h.fallEnvShake.dir;
    fallEnvShake.freq = h.fallEnvShake.freq;
    fallEnvShake.ampl = h.fallEnvShake.ampl;
    fallEnvShake.phase = h.fallEnvShake.phase;
}

// Moves the target through hitOffset when it stands closer than snapMin or farther than snapMax,
// one axis at a time. With ax = 100, f = 1, k = 1 and a minimum x of 30, a target at 110 is only
// 10 away and gets 130 - 110 = 20 added.
void MPlayer::snapTo(const MHitDef& h, float ax, float ay, int f, double k)
{
    const auto snap = [&](int given, bool closer, int axis) {
        if (given == MHitDef::NotGivenDistance)
            return;
        const double d = given * k;
        // Measured from pos, so offsets already added to hitOffset don't count.
        const double own = axis == 0 ? pos.x : pos.y;
        const double from = axis == 0 ? ax : ay;
        const double distance = std::fabs(own - from);
        // Only the x distance is mirrored by the facing; y is added as given.
        if (closer ? distance < d : distance > d)
            hitOffset[axis] += float(from + (axis == 0 ? f * d : d) - own);
    };
    snap(h.snapMin[0], true, 0);
    snap(h.snapMin[1], true, 1);
    snap(h.snapMax[0], false, 0);
    snap(h.snapMax[1], false, 1);
}

// Lets a target hit during a pause move for at least its shake time. The counter is only raised,
// so a longer time already granted survives.
void MPlayer::raisePauseMoveTime()
{
    if (!g_system || g_system->activePause < 0)
        return;
    MWatched<std::int32_t>& moveTime = g_system->activePause == 1 ? superPauseMoveTime : pauseMoveTime;
    if (moveTime < hitShakeTime)
        moveTime = hitShakeTime;
}

// Here this player is the reverser and attacker the one whose attack was caught. The reversal is
// applied to the attacker through hitByAttack(), then both get their pause, contact and priority
// values, and finally the attacker's states. An override on the attacker that catches the reversal
// skips the states, and skips the hit too unless p2StateNo is -1.
void MPlayer::reversalHit(MPlayer& attacker)
{
    MHitDef& r = hitDef;
    // A once-only reversal that is already spent does nothing. Otherwise it is marked spent before
    // any effect is applied.
    if (r.hitOnce) {
        if (r.hitOnceDone)
            return;
        clearTarget(&attacker);
        r.hitOnceDone = true;
    }
    const MHitOverride* override = attacker.catchingOverride(r.attr);
    MTarget* entry = nullptr;
    if (!override || r.p2StateNo == -1) {
        entry = targetEntry(attacker, r.activationId);
    }
    makeReversalSpark(attacker);
    if (!override || r.p2StateNo == -1) {
        attacker.hitByAttack(*this, r, float(pos.x), float(pos.y), facing, false, false);
        // Read after the hit, which may have set fall. The cost is taken once: 15 points less a
        // juggle of 4 leave 11, and the zero makes later hits of this definition free.
        if (entry && (attacker.fall || (r.hitFlag & MHitDef::FallFlag))) {
            entry->juggle = entry->juggle - r.juggle;
            r.juggle = 0;
        }
        const bool extended = charData && charData->version >= 0xE0000000;
        const bool differ = facing != attacker.facing;
        // A positive value turns the reverser when the two face opposite ways, a negative one when
        // they face the same way.
        const bool getsP2Facing = extended && ((r.p1GetP2Facing > 0 && differ) || (r.p1GetP2Facing < 0 && !differ));
        if (getsP2Facing || r.p1Facing != 0)
            nextFacing = -facing;
    }
    addPower(r.getPower);
    sprPriority = r.p1SprPriority;
    pendingHitPause = r.pauseTime;
    moveContact = 2;
    moveContactTime = 0;
    if (r.attr & c_throwKinds)
        unhittableTime = r.pauseTime + 1;
    for (std::int32_t& counter : hitCounters)
        counter += r.numHits;
    attacker.sprPriority = r.p2SprPriority;
    attacker.pendingHitPause = r.shakeTime;
    attacker.moveContact = 4;
    attacker.moveContactTime = 0;
    // The attacker gets this protection whatever the reversal's attribute, while the reverser
    // needs one of the throw kinds.
    attacker.unhittableTime = r.pauseTime + 1;
    for (MHitBySlot& by : attacker.hitBy)
        by = MHitBySlot();
    if (g_system)
        g_system->updateComboCounter(team, r.numHits);
    if (!override) {
        if (r.palFX.time > 0 || r.palFX.time == -1)
            attacker.runningPalFX = r.palFX;
        giveHitStates(attacker, r);
        if (entry) {
            entry->bindPosX = float(r.snapMax[0] * localScale());
            entry->bindPosY = float(r.snapMax[1] * localScale());
            entry->bindTime = r.p2BindTime;
        }
    }
    // Ends the caught attack: the hit and reversal tests both refuse an inactive definition.
    attacker.hitDef.active = false;
    if (r.hitOnce)
        r.hitOnceDone = true;
}

// Places the spark at the reverser's edge, shifted by the spark offsets of both hit definitions,
// each in its own player's scale. Height and depth are taken from the attacker.
void MPlayer::makeReversalSpark(MPlayer& attacker)
{
    const MHitDef& r = hitDef;
    const double kA = attacker.localScale();
    const double kR = localScale();
    double x0 = attacker.hitDef.sparkXY[0] * kA + r.sparkXY[0] * kR;
    if (facing == attacker.facing)
        x0 = -x0;
    const bool air = stateType == Air;
    double x1;
    if (facing == attacker.facing) {
        // When both face the same way, the edge depends on which side of the attacker the reverser
        // stands on. Adding 0.5 before floor rounds the scaled width to the nearest whole number.
        const bool beyond = pos.x > attacker.pos.x;
        const int w = air ? (beyond ? constants.airFront : constants.airBack)
                          : (beyond ? constants.groundFront : constants.groundBack);
        x1 = x0 - std::floor(kR * w + 0.5);
    } else {
        x1 = std::floor(kR * (air ? constants.airFront : constants.groundFront) + 0.5) + x0;
    }
    const MVector3D place{pos.x + facing * (x1 - offset.x),
                          attacker.pos.y + attacker.hitDef.sparkXY[1] * kA + r.sparkXY[1] * kR - attacker.offset.y,
                          attacker.pos.z};
    // Must follow the computation of place, which uses both offsets. They are used up here, so
    // they don't shift a later spark.
    attacker.hitDef.sparkXY[0] = attacker.hitDef.sparkXY[1] = 0;
    hitDef.sparkXY[0] = hitDef.sparkXY[1] = 0;
    const bool extended = charData && charData->version >= 0xE0000000;
    // A value of 2 or -2 gives a fixed facing of 1 or -1; other values are relative to the
    // attacker's facing.
    const int sparkFacing = extended && (r.sparkFacing == 2 || r.sparkFacing == -2) ? r.sparkFacing / 2
                                                                                    : r.sparkFacing * attacker.facing;
    if (g_system)
        g_system->createSpark(*this, r.sparkNo, r.sparkNoOwn, place, sparkFacing != 1, false);
}

} // namespace Engine
