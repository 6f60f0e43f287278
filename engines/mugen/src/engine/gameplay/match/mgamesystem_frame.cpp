// The fight frame: its resumable phases, frame start with pauses, slow motion and palette
// effects, the players' state machines in order, logic end and frame end.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/explod/mexplod.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/match/mfightinput.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/screens/mfightscreen.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// The order matters: gameLoopFrame tests the range from Attackers to NewHelpers to tell whether
// state machines are being run.
enum Phase { FrameStart = 1, Attackers = 2, Others = 3, NewHelpers = 4, LogicEnd = 5, FrameEnd = 6, Done = 7 };

// A running effect counts its ticks and goes back to neutral at its end.
void advanceEffect(MPalFX& effect, bool count)
{
    // Time 0 means no effect and -1 one without end. An effect of time 3 is replaced by a neutral
    // one on its third counted tick.
    if (effect.time == 0)
        return;
    if (count)
        ++effect.ticks;
    if (effect.time != -1 && effect.ticks >= effect.time)
        effect = MPalFX();
}

} // namespace

MPlayer* MGameSystem::playerAt(int slot) const
{
    // Takes a zero-based index, so 0 gives slot 1. As loop.slot holds the slot before the next one
    // to run, playerAt(loop.slot) is the player whose turn may come next.
    return playerList ? playerList->at(slot + 1) : nullptr;
}

// Needs the flags markRunners set at the frame's start; a slot whose player is null or inactive
// does not run even if its flag is set.
bool MGameSystem::runsNow(int slot) const
{
    const MPlayer* p = playerList->at(slot);
    return p && p->active && runsThisFrame[slot];
}

int MGameSystem::pauseMoveTime(const MPlayer& p) const
{
    // Without a pause, activePause is -1 and this gives pauseMoveTime, so the callers here test
    // for a pause first.
    return activePause == 1 ? int(p.superPauseMoveTime) : int(p.pauseMoveTime);
}

// Advances the frame by one or more steps and returns with the phase kept in loop, so the caller
// repeats it until the phase is Done.
void MGameSystem::gameLoopFrame()
{
    if (!playerList || !roundInfo) {
        // Done is set even without a match, or a caller waiting for the end of the frame would not
        // get it.
        loop.phase = Done;
        return;
    }
    for (;;) {
        frameStep();
        if (loop.phase == Done || loop.phase < Attackers || loop.phase > NewHelpers)
            return;
        const MPlayer* p = playerAt(loop.slot);
        const MPlayer* first = playerList->at(playerList->first);
        // Goes straight on only when the player next in line has a team of 2 or more and character
        // data other than the first slot's. In the other cases control goes back to the caller
        // between two state machines.
        if (loop.slot + 1 > playerList->last || !p || p->team < 2 || (first && p->charData == first->charData))
            return;
    }
}

void MGameSystem::frameStep()
{
    switch (loop.phase) {
    case FrameStart:
        gameLoopFrameStart();
        // A positive slow motion counter skips AI, round logic, state machines and logic end, yet
        // the frame still reaches FrameEnd, where the palettes are applied.
        if (slowCounter > 0) {
            loop.phase = FrameEnd;
            return;
        }
        gameLoopUpdateAI();
        // When updateRound returns true, the rest of this frame's logic is dropped.
        if (loop.id == MCommonLoop::Match && updateRound(false)) {
            loop.phase = FrameEnd;
            return;
        }
        gameLoopLogicStart();
        beginAttackers();
        return;
    case Attackers:
        // The phase stays the same while runNext finds someone, so one player is run per step.
        if (!runNext(true))
            beginOthers();
        return;
    case Others:
        if (!runNext(false)) {
            loop.slot = playerList->first - 1;
            // A helper created while the state machines ran may sit in a slot already passed, so
            // the search starts again from the first slot to let it run in this frame.
            loop.phase = helperCreated ? NewHelpers : LogicEnd;
        }
        return;
    case NewHelpers:
        if (!helperCreated || !runNext(false)) {
            helperCreated = false;
            loop.phase = LogicEnd;
        }
        return;
    case LogicEnd:
        gameLoopLogicEnd();
        loop.phase = FrameEnd;
        return;
    default:
        gameLoopFrameEnd();
        loop.phase = Done;
        return;
    }
}

int MGameSystem::nextRunner(int from, bool attackers) const
{
    for (int slot = std::max(from, playerList->first); slot <= playerList->last; ++slot) {
        if (!runsNow(slot))
            continue;
        const MPlayer& p = *playerList->at(slot);
        // The attackers' search does not look at the tick and relies on loop.slot moving forward.
        // The other search takes whoever has a stateMachineTick other than this frame's, whatever
        // the moveType.
        if (attackers ? p.moveType == 1 : p.stateMachineTick != gameTick)
            return slot;
    }
    return -1;
}

void MGameSystem::beginAttackers()
{
    const int slot = nextRunner(playerList->first, true);
    if (slot < 0) {
        beginOthers();
        return;
    }
    loop.phase = Attackers;
    // Kept one below the slot found, because runNext searches from loop.slot + 1.
    loop.slot = slot - 1;
}

void MGameSystem::beginOthers()
{
    const int slot = nextRunner(playerList->first, false);
    if (slot < 0) {
        loop.phase = LogicEnd;
        loop.slot = playerList->first - 1;
        return;
    }
    loop.phase = Others;
    loop.slot = slot - 1;
}

// Runs the next player and tells whether there was one; false is the signal to change phase.
bool MGameSystem::runNext(bool attackers)
{
    const int slot = nextRunner(loop.slot + 1, attackers);
    if (slot < 0)
        return false;
    loop.slot = slot - 1;
    // A true result leaves loop.slot one below, so the same slot is looked at again on the next
    // step; false moves past it. For slot 5, loop.slot is 4 while it may run again and 5 once it
    // is finished.
    if (!playerList->at(slot)->executeStateMachine())
        loop.slot = slot;
    return true;
}

void MGameSystem::gameLoopFrameStart()
{
    // Ratio 200 gives 200, 100, 0: two frames are skipped and the third runs. Ratio 50 gives 50,
    // -50, 0: one is skipped and two run, but the timers that ask for exactly 0 count only on the
    // last.
    if (slowRatio != 0) {
        if (slowCounter > 0)
            slowCounter -= 100;
        else
            slowCounter += slowRatio;
    }
    resetPalGroupsPalFX();
    // Record 1 wins when both are set. The choice is made before the countdown, so the frame that
    // brings a time from 1 to 0 is still a paused one.
    activePause = pauseRecords[1].time != 0 ? 1 : pauseRecords[0].time != 0 ? 0 : -1;
    if (activePause >= 0 && slowCounter == 0)
        pauseRecords[activePause].time = pauseRecords[activePause].time - 1;
    const bool counting = slowCounter == 0;
    advanceEffect(bgPalFX, counting);
    advanceEffect(fightPalFX, counting);
    advanceEffect(allPalFX, counting);
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (!p || !p->active || p->palGroup == MPalGroupInfo())
            continue;
        // A player held by the pause has its effect held too, while one that may still move goes
        // on counting.
        advanceEffect(p->runningPalFX, counting && (activePause < 0 || pauseMoveTime(*p) != 0));
    }
    if (loop.id == MCommonLoop::Match && roundInfo->decided) {
        // A decided match ends the loop at once, with no countdown for a fade.
        loop.ended = true;
        loop.endCountdown = 0;
    }
    noKO = matchMode == 3 || loop.id != MCommonLoop::Match || demoRunning();
    // Must follow the choice of activePause, which decides who may run.
    markRunners();
    fightInput->deliverKeys(*this);
}

void MGameSystem::markRunners()
{
    // The flags and start positions are arrays indexed by slot, so the loop stops at SlotLimit
    // even if the list is longer.
    const int last = std::min(playerList->slotCount, SlotLimit);
    for (int slot = 1; slot <= last; ++slot) {
        MPlayer* p = playerList->at(slot);
        runsThisFrame[slot] = p && p->active && (activePause < 0 || pauseMoveTime(*p) != 0);
        // Whole-pixel position at the frame's start, which makeGroundDust compares with the later
        // one to see whether the player moved.
        frameStartX[slot] = p ? int(p->pos.x) : 0;
        if (!p || !p->active)
            continue;
        p->updateFacingDirection();
        // Saved before the new choice overwrites it; helpers and inactive players do not replace
        // the last enemy.
        if (p->enemy && p->enemy->active && !p->enemy->isHelper)
            p->lastEnemy = p->enemy;
        p->enemy = p->closestEnemy();
    }
}

// A player that entered a state tells the AIs again once it is free: idle with control,
// in another's states, or being hit.
void MGameSystem::gameLoopUpdateAI()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (!p || !p->active || !p->ai.work.registrationPending)
            continue;
        const bool free = (p->moveType == 0 && p->ctrl) || !p->stateOwner.isOwn() || p->moveType == 2;
        if (free) {
            p->registerToAIs(1, -1, nullptr);
            // Cleared so that one state entry is announced once, however long the player stays
            // free.
            p->ai.work.registrationPending = false;
        }
    }
    // A loop of its own, so the pending registrations of every slot are made before the first AI
    // is updated.
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (p && p->active)
            p->updateAI();
    }
}

void MGameSystem::gameLoopLogicStart()
{
    fightInput->logicStart(*this);
}

void MGameSystem::updateBinds()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        if (!runsNow(slot))
            continue;
        MPlayer& p = *playerList->at(slot);
        if (p.bind.time == 0)
            continue;
        // The player it was bound to is gone: the bind is emptied and the player stays where it
        // is.
        if (!p.bind.player()) {
            p.bind.bound = false;
            p.bind.time = 0;
            p.bind.posX = 0;
            p.bind.posY = 0;
            p.bind.facing = 0;
            continue;
        }
        double x = 0;
        double y = 0;
        double z = 0;
        int f = 1;
        p.bind.updatePos(&x, &y, &z, &f);
        if (p.bind.facing != 0)
            p.facing = p.bind.facing * f;
        // The x offset is mirrored by the facing updatePos gave: posX 20 with f at -1 lands 20 to
        // the left of x. The y and z offsets are not mirrored.
        p.pos.x = x + f * p.bind.posX;
        p.pos.y = y + p.bind.posY;
        p.pos.z = z + p.bind.posZ;
        // Only positive times run down, so a negative one keeps the bind going.
        if (p.bind.time > 0)
            p.bind.time = p.bind.time - 1;
        p.constrainInsideBounds();
    }
}

void MGameSystem::updateScreenShake()
{
    if (envShake.time <= 0 || slowCounter != 0 || !stageLoaded())
        return;
    // The phase and the advance per tick are in degrees. With freq 90 and phase 0, the sine over
    // the first four ticks is 0, 1, 0, -1.
    const double angle = (envShake.elapsed * envShake.freq + envShake.phase) * M_PI / 180;
    const double k = gameCoord.width / stage->localWidth;
    // The amplitude is divided by the ratio of game width to stage width, then rounded to the
    // nearest whole. A 640-wide game on a 320-wide stage turns an amplitude of 8 into a peak of 4.
    camera->shakeOffset = int(std::floor(envShake.ampl / k * std::sin(angle) + 0.5));
    calculateStageCut();
    envShake.elapsed = envShake.elapsed + 1;
    if (envShake.elapsed == envShake.time) {
        envShake.time = 0;
        // The last offset has to be taken back, and the cut worked out again, or the view would
        // stay displaced after the shake.
        camera->shakeOffset = 0;
        calculateStageCut();
    }
}

void MGameSystem::tickAnimations()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        if (!runsNow(slot))
            continue;
        MPlayer& p = *playerList->at(slot);
        // Hit pause freezes the animation. The countdown further down comes after this test, so a
        // hitPauseTime of 1 still holds the animation for this frame.
        if (p.hitPauseTime == 0 && p.animState)
            p.animState->tick();
    }
    tickProjectiles();
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        if (runsNow(slot))
            playerList->at(slot)->updateAfterImages();
    }
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        if (!runsNow(slot))
            continue;
        MPlayer& p = *playerList->at(slot);
        // Only characters of version 0x1000000 and up have their hit pause counted here.
        if (p.charData && p.charData->version >= 0x1000000 && p.hitPauseTime > 0)
            p.hitPauseTime = p.hitPauseTime - 1;
    }
}

// Running players move their projectiles; every player places them, with the flipped
// projection when the states it runs are of a 1.1 character.
void MGameSystem::tickProjectiles()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (p && p->active && p->projectiles && runsNow(slot))
            p->projectiles->tick();
    }
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (!p || !p->active || !p->projectiles)
            continue;
        const MPlayer* owner = p->stateOwner.isOwn() ? p : playerList->at(p->stateOwner.ownerSlot);
        const MCharacterData* data = owner ? owner->charData : nullptr;
        p->projectiles->update(data && data->version >= 0x1010000);
    }
}

void MGameSystem::makeGroundDust()
{
    // Dust is left out during either kind of pause, even for players who may move.
    if (activePause >= 0)
        return;
    for (int slot = playerList->first; slot <= playerList->last && slot <= SlotLimit; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (!p || !p->active || int(p->pos.x) == frameStartX[slot])
            continue;
        const bool sliding = p->pos.y == 0 && (p->stateType == 1 || p->stateType == 2) && p->moveType == 2;
        if (p->stateNo != 52 && !sliding)
            continue;
        // The cloud first: a full pool draws no random numbers.
        MExplod* dust = createDust(0);
        if (!dust)
            continue;
        // Two separate statements fix the order of the two draws; each gives an offset of -1, 0 or
        // 1 pixel.
        const int dx = rng.next() % 3 - 1;
        const int dy = rng.next() % 3 - 1;
        placeDust(*dust, MPointF{p->screenPacket.posX + dx, p->screenPacket.posY + dy});
        dust->ignoreHitPause = false;
    }
}

// The order carries the data: binds settle positions first, animations tick before the contacts so
// the boxes tested are those of the new frame, and the screen packets are refreshed only after the
// stage and its zoom have been updated.
void MGameSystem::gameLoopLogicEnd()
{
    updateBinds();
    updateStageEntities(true);
    updateScreenShake();
    tickAnimations();
    if (fightActive)
        resolveContacts();
    makeGroundDust();
    for (int slot = std::min(playerList->last, int(SlotLimit)); slot >= playerList->first; --slot) {
        MPlayer* p = playerList->at(slot);
        // Slots above SlotLimit are left out because runsThisFrame is indexed by slot.
        if (p && p->active)
            p->updateAITables(runsThisFrame[slot]);
    }
    updateStageEntities(false);
    updateStageZoom();
    updateStageBGs();
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (p && p->active)
            p->updateScreenSpacePacket(true);
    }
    tickPersistAnims();
    for (int slot = playerList->last; slot >= playerList->first; --slot) {
        MPlayer* p = playerList->at(slot);
        if (p && p->active && p->team != 0)
            p->updateTargets();
    }
    const int pool = explods ? int(explods->capacity()) : 0;
    for (int i = 0; i < pool; ++i)
        explods->update(i);
    updateRoundTexts();
}

void MGameSystem::applyPalettes()
{
    // Each target is named by a bit in a mask: 0x100 in word 0 for the background and 0x200 for
    // the fight screen, while players bring their own palGroup.
    MPalGroupInfo bgGroup;
    bgGroup.masks[0] = 0x100;
    bgPalFX.apply(bgGroup, false);
    MPalGroupInfo fightGroup;
    fightGroup.masks[0] = 0x200;
    fightPalFX.apply(fightGroup, false);
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (p && p->active && !(p->palGroup == MPalGroupInfo()))
            p->runningPalFX.apply(p->palGroup, false);
    }
    MPalGroupInfo screenGroups;
    for (int i = 0; i < 5; ++i)
        screenGroups.masks[i] = std::uint32_t(loop.palGroup[i]);
    // Applied after the individual effects, to the groups the current loop names.
    allPalFX.apply(screenGroups, true);
}

void MGameSystem::gameLoopFrameEnd()
{
    darkenPausedGroups();
    applyPalettes();
    // Only a positive time runs down, and not on slow motion frames; a time of -1 lasts until
    // something else changes it.
    if (slowCounter == 0 && envColor.time > 0)
        --envColor.time;
}

} // namespace Engine
