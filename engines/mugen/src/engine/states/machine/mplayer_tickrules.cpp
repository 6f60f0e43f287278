// The per-tick start and end of a player's state machine: hit pause, the per-tick drawing
// and screen values, and the engine's built-in rules for physics, guarding, get-hit recovery,
// KO, timers and bindings.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimation.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/msoundsystem.h"
#include "engine/states/mstatedef.h"
#include "engine/states/triggertables.h"
#include "engine/support/saturated.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr int KOSoundGroup = 11;
// The values index the game system's assertSpecial table, so they can't be renumbered here alone.
enum GlobalAssert { AssertNoKO = 2, AssertNoKOSound = 3 };
enum MoveTypes { MoveIdle = 0, MoveAttack = 1, MoveHit = 2 };
enum PauseKind { PauseNone = -1, PausePause = 0, PauseSuper = 1 };

// Without a game system the width falls back to 320, which makes the pixel size used by the motion
// and knock-out rules exactly 1; a 640-wide game makes it 2.
double gameWidth()
{
    return g_system ? g_system->gameCoord.width : 320.0;
}

MPlayer* slotPlayer(int slot)
{
    return g_system && g_system->playerList ? g_system->playerList->at(slot) : nullptr;
}

bool globalAssert(int index)
{
    return g_system && g_system->assertSpecial[index];
}

int activePause()
{
    return g_system ? g_system->activePause : PauseNone;
}

} // namespace

void MPlayer::beginStateMachine()
{
    const bool old = !charData || charData->version < Version10;
    // Hit shake cancels both the running and the pending hit pause. Otherwise a pending pause
    // replaces what is left of the running one.
    if (hitShakeTime > 0) {
        hitPauseTime = 0;
        pendingHitPause = 0;
    } else if (pendingHitPause > 0) {
        hitPauseTime = pendingHitPause;
        pendingHitPause = 0;
    }
    // Latched before the countdown below, so a pause of 1 still freezes this tick although
    // hitPauseTime is already 0 when endStateMachine tests the flag.
    hitPauseThisTick = hitPauseTime > 0;
    if (old && hitPauseTime > 0)
        hitPauseTime = hitPauseTime - 1;
    for (MHitOverride& slot : hitOverride) {
        // A time of -1 never expires. Other slots count down and close on reaching zero: a time of
        // 1 ends here.
        if (!slot.active || slot.time == -1)
            continue;
        slot.time = slot.time - 1;
        if (slot.time <= 0)
            slot.active = false;
    }
    // A binding survives only while the binder is active, still lists this player with a non-zero
    // bindTime, and has finished its own state machine in this game tick. endStateMachine writes
    // that tick stamp, so a stale binder lets go.
    if (boundBy) {
        const MTarget* held = boundBy->active ? findOnTargets(boundBy->targets.get()) : nullptr;
        const bool current = g_system && boundBy->stateMachineTick == g_system->gameTick;
        if (!held || !current || held->bindTime == 0)
            boundBy = nullptr;
    }
    // An older character in hit pause keeps last tick's visibility, offset and draw packet.
    // endStateMachine relies on this when it skips the draw offset and the invisibility assert for
    // the same case.
    if (old && hitPauseThisTick)
        return;
    prevPos = pos;
    visible = true;
    const bool playerLike = !isHelper || helperType == 1;
    pushChecking = playerLike;
    cameraFollowX = playerLike;
    cameraFollowY = playerLike;
    constrainOnScreen = playerLike;
    edgeFront = edgeBack = playerFront = playerBack = 0;
    // The angle is the one drawing value that outlives the per-tick reset of the packet.
    const float angle = drawPacket.angleZ;
    drawPacket = MRenderPacket{};
    drawPacket.angleZ = angle;
    offset = MVector3D{};
}

void MPlayer::koSound(float volumePercent)
{
    if (!charData || globalAssert(AssertNoKOSound))
        return;
    // One sound item per slot, stopped before it is played again, so a quieter echo replaces the
    // previous KO sound instead of overlapping it.
    const int item = 1000 + slot;
    MSoundSystem::stopItem(item);
    MSoundSystem::play(item, charData->sounds.get(), KOSoundGroup, 0, float(volumePercent * charData->volumeScale / 100.0),
                       float(pos.x), false);
}

// Runs the built-in rules tied to fixed state numbers. False means the state was changed, and
// endStateMachine then abandons the rest of the tick, so motion and timers don't run on the state
// just entered.
bool MPlayer::applyStateRules()
{
    // The constant is a percentage: a defence of 200 gives 0.5, and 100 gives 1.
    const float fullDefence = 100.0f / float(constants.defence);
    switch (int(stateNo)) {
    case 40:
        if (stateTime == 0)
            airJumpsLeft = constants.airJumpNum;
        return true;
    case 120:
    case 150:
    case 151:
    case 152:
    case 153:
    case 154:
    case 155:
        guarding = true;
        return true;
    case 130:
    case 131:
    case 132:
        guarding = true;
        defenceMultiplier = fullDefence;
        return true;
    case 140: {
        guarding = true;
        defenceMultiplier = fullDefence;
        const MAnimation* action = animState ? animState->currentAction() : nullptr;
        // The guard ends once the state has lasted as long as its animation; with no animation the
        // duration counts as 0 and it ends at once. Standing resets the state fields directly,
        // while air and crouch go through changeState.
        if (stateTime < (action ? action->duration : 0))
            return true;
        if (stateType == MStateDef::TypeAir)
            changeState(51);
        else if (stateType == MStateDef::TypeCrouch)
            changeState(11);
        else {
            prevStateNo = int(stateNo);
            stateNo = 0;
            stateTime = 0;
        }
        lastAttacker = nullptr;
        hitChainId = 0;
        return false;
    }
    case 5070:
        if (stateTime == 0) {
            // Multiplies the current value instead of resetting it, so repeated falls compound
            // until one of the resets to the full value.
            defenceMultiplier = defenceMultiplier * constants.fallDefenceMul;
            ++fallCount;
        }
        return true;
    case 5100:
        if (stateTime == 0) {
            // Only a repeated fall halves the time on the ground, for example 60 to 30. The test
            // comes before the increment, so the first fall keeps its full time.
            if (fallCount > 0)
                recoverTime >>= 1;
            ++fallCount;
            defenceMultiplier = defenceMultiplier * constants.fallDefenceMul;
        }
        if (recoverTime <= 10)
            hitBy[0] = MHitBySlot{0, -1};
        return true;
    case 5110:
        // The wait must reach 0 before the get-up check runs: with recoverTime 2, two ticks count
        // down and the third changes state. A dead player stays down, and stateTime > 0 rules out
        // leaving on the state's first tick.
        if (recoverTime > 0) {
            --recoverTime;
        } else if (alive && stateTime > 0) {
            recoverTime = constants.liedownTime;
            changeState(5120);
            return false;
        }
        return true;
    case 5120:
        if (stateTime == 0)
            defenceMultiplier = fullDefence;
        lastAttacker = nullptr;
        hitChainId = 0;
        return true;
    case 5200:
    case 5210:
        if (stateTime == 0)
            defenceMultiplier = fullDefence;
        return true;
    default:
        return true;
    }
}

// Moves by the current velocity first and applies friction or gravity afterwards, so those changes
// show in the next tick's movement. False means the player landed and changed state.
bool MPlayer::applyMotion()
{
    const double pixel = gameWidth() / 320.0;
    // A freeze stops the player's own velocity for the tick but not the corner push below.
    if (posFreezeTime > 0) {
        posFreezeTime = posFreezeTime - 1;
    } else {
        pos.x += vel.x;
        pos.y += vel.y;
        pos.z += vel.z;
    }
    // A negative time pushes until the x speed decays below the threshold; a positive one also
    // ends when its count runs out. A super pause suspends both the push and its decay.
    if (cornerPush.time != 0 && activePause() != PauseSuper) {
        pos.x += cornerPush.vel.x;
        pos.y += cornerPush.vel.y;
        pos.z += cornerPush.vel.z;
        cornerPush.vel.x *= cornerPush.decayX;
        cornerPush.vel.y *= cornerPush.decayY;
        if (cornerPush.threshold > std::fabs(cornerPush.vel.x)) {
            cornerPush.time = 0;
            cornerPush.vel = MVector3D{};
        } else if (cornerPush.time > 0 && --cornerPush.time == 0) {
            cornerPush.vel = MVector3D{};
        }
    }
    switch (int(physics)) {
    case MStateDef::TypeStand:
        vel.x *= constants.standFriction;
        // Friction alone would never quite reach zero, so speeds under one pixel snap to rest: at
        // width 320, 1.1 with friction 0.85 becomes 0.935 and then 0.
        if (std::fabs(vel.x) < pixel)
            vel.x = 0;
        vel.z *= constants.standFriction;
        if (std::fabs(vel.z) < pixel)
            vel.z = 0;
        return true;
    case MStateDef::TypeCrouch:
        vel.x *= constants.crouchFriction;
        return true;
    case MStateDef::TypeAir:
        vel.y += constants.yaccel * localScale();
        // Y grows downward with the floor at 0, so landing needs a downward speed and a position
        // at or below the floor. State 105 is exempt from this landing.
        if (stateNo == 105 || vel.y <= 0 || pos.y < 0)
            return true;
        changeState(52);
        if (charData && charData->version < Version10)
            offset.x = 0;
        return false;
    default:
        return true;
    }
}

void MPlayer::applyKnockOut()
{
    // Indexed by slot: 1 pairs with 3 and 2 with 4. Entry 0 is filler, since slots outside 1 to 4
    // are rejected before the lookup.
    static const int partnerSlots[] = {0, 3, 4, 1, 2};
    const double pixel = gameWidth() / 320.0;
    // Clearing alive makes this block run once per death. The rest of the method then runs on each
    // later tick while the player stays dead.
    if (alive && life <= 0 && !globalAssert(AssertNoKO)) {
        koSound(100.0f);
        ctrl = false;
        alive = false;
        koTicks = 0;
        // A player not already in a get-hit state is thrown into 5030 with a backward and upward
        // speed; one being hit keeps the reaction already under way.
        if (moveType != MoveHit) {
            changeState(5030);
            hitVel[0] = float(-2.8 * pixel);
            hitVel[1] = float(-3.5 * pixel);
            fall = true;
        }
        clearTarget(nullptr);
        if (g_system)
            g_system->removeHitExplods(id);
    }
    if (alive)
        return;
    ++koTicks;
    if (constants.koEcho && koTicks == 20)
        koSound(50.0f);
    if (constants.koEcho && koTicks == 50)
        koSound(25.0f);
    const MPlayer* partner = !isHelper && slot >= 1 && slot <= 4 ? slotPlayer(partnerSlots[slot]) : nullptr;
    if (!partner || !partner->active)
        return;
    // beginStateMachine restores these flags each time it resets the screen values, so they must
    // be cleared again on every tick the player stays down.
    pushChecking = false;
    if (stateNo == 5150 && stateTime >= 10) {
        constrainOnScreen = false;
        cameraFollowX = false;
        cameraFollowY = false;
    }
}

void MPlayer::applyTimers()
{
    for (MHitBySlot& slot : hitBy) {
        // A slot that reaches 0 is reset on the following pass, so it keeps its contents for one
        // more tick.
        if (slot.time == 0)
            slot = MHitBySlot();
        else if (slot.time > 0)
            --slot.time;
    }
    // The blinking thins out with time: from 60 the player shows for 4 of every 8 ticks, from 90
    // for 2 of 4, from 120 for 1 of 4, from 150 for 1 of 8, and from 180 not at all.
    if (g_system && g_system->gameType == 1 && stateNo == 5150) {
        const int t = stateTime;
        if (t >= 60 && t < 90)
            visible = (t & 4) != 0;
        else if (t >= 90 && t < 120)
            visible = (t & 2) != 0;
        else if (t >= 120 && t < 150)
            visible = t % 4 == 1;
        else if (t >= 150 && t < 180)
            visible = t % 8 == 1;
        else if (t >= 180)
            visible = false;
    }
    idleTicks = moveType == MoveIdle ? idleTicks + 1 : 0;
    if (g_system && g_system->matchMode == 3) {
        if (stateNo == 5150 && stateTime >= 90) {
            life = lifeMax;
            stateNo = 5120;
            // The increment further down turns -1 into 0, so state 5120 starts at its first tick
            // and its stateTime == 0 rule applies.
            stateTime = -1;
            alive = true;
            hitVelAdd[0] = hitVelAdd[1] = 0;
        }
        if (idleTicks > 30)
            *powerOwner = *powerMaxOwner;
        if (idleTicks > 60)
            life = lifeMax;
    }
    stateTime = stateTime + 1;
    if (moveContact != 0)
        ++moveContactTime;
    // Runs down to -1 and rests there, and waits while the hit shake lasts.
    if (hitTime >= 0 && hitShakeTime == 0)
        --hitTime;
    if (moveType == MoveHit && fall)
        ++fallTime;
    ticksOutOfHit = moveType == MoveHit ? 0 : ticksOutOfHit + 1;
    // Each movement allowance is spent only during its own kind of pause. Being hit outside a
    // pause forfeits both.
    const int pause = activePause();
    if (pause == PausePause && pauseMoveTime > 0)
        pauseMoveTime = pauseMoveTime - 1;
    else if (pause == PauseSuper && superPauseMoveTime > 0)
        superPauseMoveTime = superPauseMoveTime - 1;
    else if (pause == PauseNone && moveType == MoveHit)
        pauseMoveTime = superPauseMoveTime = 0;
}

void MPlayer::applyDrawOffset()
{
    // In a state borrowed from another player, that owner's offset and coordinate width apply. In
    // a 640-wide game, data 320 wide turns an offset of 5 into 10, and facing mirrors x.
    const MPlayer* owner = stateOwner.isOwn() ? nullptr : slotPlayer(stateOwner.ownerSlot);
    const MCharacterData* data = owner && owner->charData ? owner->charData : charData;
    if (!data)
        return;
    const double scale = gameWidth() / data->coordinateWidth;
    offset.x += facing * data->constants.drawOffset[0] * scale;
    offset.y += data->constants.drawOffset[1] * scale;
}

void MPlayer::moveBoundTargets()
{
    for (int index = 0; index < int(targets->capacity()); ++index) {
        MTarget* target = targets->itemAt(index);
        if (!target)
            continue;
        // Saved before the countdown, and also for targets that are skipped below.
        target->prevBindTime = target->bindTime;
        MPlayer* held = target->player;
        if (held->moveType != MoveHit || target->bindTime == 0)
            continue;
        held->pos.x = pos.x + facing * target->bindPosX;
        held->pos.y = pos.y + target->bindPosY;
        held->vel = vel;
        held->hitOffset[0] = held->hitOffset[1] = 0;
        held->boundBy = this;
        // The held player has just been placed and given this player's velocity; without a freeze
        // of at least one tick its own applyMotion would add that velocity on top.
        held->posFreezeTime = std::max(int(held->posFreezeTime), 1);
        // A negative bindTime never counts down. When it reaches 0, the held player's
        // beginStateMachine drops the binding.
        if (target->bindTime > 0)
            target->bindTime = target->bindTime - 1;
    }
}

bool MPlayer::endStateMachine()
{
    const bool old = !charData || charData->version < Version10;
    // Newer characters have visibility reset even in hit pause, so the assert is applied on every
    // tick. Older ones keep the frozen value and are handled inside the unpaused branch.
    if (!old && assertSpecial[Invisible])
        visible = false;
    if (!hitPauseThisTick) {
        if (moveType == MoveHit) {
            pos.x += hitOffset[0];
            pos.y += hitOffset[1];
            hitOffset[0] = hitOffset[1] = 0;
            if (hitShakeTime > 0)
                --hitShakeTime;
            // Once the round is decided and the over-hit time has passed, a player still alive
            // loses no more life; the pending damage is discarded.
            const bool decided = g_system && g_system->roundState == MGameSystem::RoundKO
                && g_system->roundStateTime >= g_system->overHitTime && alive;
            if (hitDamage != 0 && !decided) {
                // Negative damage heals up to lifeMax. Life 30 with damage 50 gives -20, stored as
                // 0, or as 1 when KO is disabled. This precedes applyKnockOut, so a lethal hit is
                // noticed in the same tick.
                int next = std::min(saturatedDifference(life, hitDamage), lifeMax);
                if (next <= 0)
                    next = g_system && g_system->noKO ? 1 : 0;
                life = next;
            }
            hitDamage = 0;
        } else {
            defenceMultiplier = 100.0f / float(constants.defence);
            lastAttacker = nullptr;
            hitDamage = 0;
            fallCount = 0;
            hitShakeTime = 0;
            recoverTime = constants.liedownTime;
            hitChainId = 0;
            fall = false;
            fallKill = 1;
            fallEnvShake.time = 0;
        }
        if (nextFacing != 0) {
            turnLock = false;
            if (nextFacing != facing)
                turn();
            nextFacing = 0;
        }
        if (old && assertSpecial[Invisible])
            visible = false;
        // The order matters: state rules may replace the state before motion, and motion may
        // replace it by landing. Either change ends the tick early, before timers and the tick
        // stamp.
        if (!applyStateRules() || !applyMotion())
            return false;
        applyKnockOut();
        applyTimers();
    }
    // An older character in hit pause still holds last tick's offset, so adding it again would
    // make the drawing drift with each paused tick.
    if (!hitPauseThisTick || !old)
        applyDrawOffset();
    constrainInsideBounds();
    if (g_system)
        g_system->updateStageEntities(true);
    moveBoundTargets();
    // Players held by this one compare the stamp with the game tick in beginStateMachine to see
    // whether the binding is still live.
    stateMachineTick = g_system ? g_system->gameTick : 0;
    return true;
}

} // namespace Engine
