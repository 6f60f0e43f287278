/*
 * Turns the frame's keys into commands and basic movement. deliverKeys sorts raw keys into the
 * players' command buffers, and logicStart takes one key per player back out, feeds the command
 * processor, matches commands, and lets movementDecision pick what move then carries out. Held
 * directions, waiting buttons and press times are kept per slot between frames. The special flags
 * are read during the player loop and cleared after it, so that order must stay.
 */
#include "engine/gameplay/match/mfightinput.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/platform/minputsystem.h"
#include "engine/screens/mfightscreen.h"

#include <algorithm>

namespace Engine {

namespace {

enum Button : unsigned { Up = 1, Forward = 2, Down = 3, Back = 4, FirstAttack = 5, LastAttack = 10 };
enum Decision { Stay = 0, Walk = 1, Jump = 2, AirJump = 3, Crouch = 4, Guard = 5 };
enum StateType { Stand = 1, Crouching = 2, Air = 3, Lying = 4 };
enum MoveType { Idle = 0, Attack = 1, Hit = 2 };

// Indexed by button number minus one, so Up (1) gives 0x1000 and Back (4) gives 0x8000.
constexpr std::uint32_t c_directionCodes[4] = {0x1000, 0x2000, 0x4000, 0x8000};
constexpr std::uint32_t c_release = 0x10000;

bool flowScreen(const MGameSystem& game)
{
    return game.loop.id == MCommonLoop::Win || game.loop.id == MCommonLoop::Result
           || game.loop.id == MCommonLoop::Continue;
}

bool inUse(const MPlayer* p)
{
    return p && p->active;
}

// Forward and back swap for a buffer whose owner faces left.
unsigned mirrored(unsigned code)
{
    const unsigned button = code & 0xF;
    if (button == Forward)
        return (code & ~0xFu) | Back;
    if (button == Back)
        return (code & ~0xFu) | Forward;
    return code;
}

} // namespace

void MFightInput::reset()
{
    for (SlotState& state : m_slots)
        state = SlotState();
}

void MFightInput::deliverKeys(MGameSystem& game)
{
    MPlayerList& list = *game.playerList;
    while (game.inputRing && game.inputRead != game.inputWrite) {
        const int key = game.inputRing[game.inputRead];
        game.inputRead = (game.inputRead + 1) % game.inputCapacity;
        // A zero closes one batch of keys. It is consumed, and whatever follows stays in the ring
        // for the next call.
        if (key == 0)
            break;
        for (int slot = list.first; slot <= list.last; ++slot) {
            MPlayer* p = list.at(slot);
            if (!inUse(p) || p->ai.controlled || !p->keyConfig)
                continue;
            unsigned code = MInputSystem::keyCodeFromInputKey(p->keyConfig, unsigned(key));
            if (!code)
                continue;
            // Buffers store forward and back rather than left and right, so the code is swapped
            // before it goes in.
            if (p->cmdBuffer.facingLeft())
                code = mirrored(code);
            p->cmdBuffer.insertKey(code);
        }
    }
}

void MFightInput::logicStart(MGameSystem& game)
{
    MPlayerList& list = *game.playerList;
    autoTurn(game);
    for (int slot = list.first; slot <= list.last && slot <= SlotLimit; ++slot) {
        MPlayer* p = list.at(slot);
        if (!inUse(p))
            continue;
        SlotState& state = m_slots[slot];
        // Taken before the checks below, so a player who is passed over still uses up the key
        // instead of finding it later.
        unsigned key = p->cmdBuffer.consumeKey();
        if (!p->ai.controlled && !flowScreen(game))
            skips(game, key);
        if (p->root && p->noKeyCtrl)
            continue;
        // A root player without key control goes on with key 0, so its commands still run out and
        // its movement is still decided; a helper in that position was skipped above.
        if (!p->root && p->noKeyCtrl) {
            p->cmdBuffer = MCommandBuffer();
            p->cmdBufferResync = true;
            key = 0;
        }
        if (p->cmdBufferResync && p->keyConfig) {
            MInputSystem::updateCommandBuffer(p->cmdBuffer, p->keyConfig);
            p->cmdBufferResync = false;
        }
        if (!game.inputEnabled)
            continue;
        // The hold is set before expireCommands and released after it. The first tick after a hit
        // pause therefore still leaves the command timers alone, and counting resumes one tick
        // later.
        if (p->hitPauseTime > 0)
            state.timerHold = true;
        p->cmdProcessor.setHeldCode(p->noKeyCtrl ? 0 : p->cmdBuffer.pressedKeysCode());
        expireCommands(game, *p, state);
        feedCommands(game, *p, state, key);
        matchCommands(game, *p);
        const MPlayer* driver = p->root ? p->root : p;
        // A helper follows its root's computer control. Forced commands are set after matching,
        // and the first id out of range ends the list.
        if (driver->ai.controlled) {
            for (const std::int32_t id : p->ai.forcedCommands) {
                if (id < 0 || id >= MPlayer::CommandCount)
                    break;
                p->commandActive[id] = 1;
            }
        }
        if (p->hitPauseTime <= 0 && game.runsThisFrame[slot])
            state.timerHold = false;
        move(game, *p, movementDecision(game, *p, key));
        // Pressing keys shortens recovery: a recoverTime of 40 drops to 30 while lying, or to 36
        // otherwise once the player has fallen.
        if (key && p->moveType == Hit) {
            if (p->stateType == Lying)
                p->recoverTime = (p->recoverTime * 3) >> 2;
            else if (p->fallCount > 0)
                p->recoverTime = p->recoverTime * 9 / 10;
        }
    }
    // Cleared only now because wantsGuard and move read the flags above. A player who does not run
    // this frame keeps its own flags.
    for (MWatched<bool>& flag : game.assertSpecial)
        flag = false;
    game.zoomActive = false;
    game.zoomPos[0] = game.zoomPos[1] = 0;
    game.zoomScale = 1;
    for (int slot = list.first; slot <= list.last && slot <= SlotLimit; ++slot) {
        MPlayer* p = list.at(slot);
        if (inUse(p) && game.runsThisFrame[slot]) {
            for (MWatched<bool>& flag : p->assertSpecial)
                flag = false;
        }
    }
}

// Turns root players towards their enemy in the listed states. From the knock-out on, the last
// enemy stands in when there is no current one in use.
void MFightInput::autoTurn(MGameSystem& game)
{
    if (!game.stageAutoTurn() || flowScreen(game))
        return;
    MPlayerList& list = *game.playerList;
    for (int slot = list.first; slot <= list.last && slot <= SlotLimit; ++slot) {
        MPlayer* p = list.at(slot);
        if (!inUse(p) || p->isHelper || !game.runsThisFrame[slot])
            continue;
        const MPlayer* target = inUse(p->enemy) ? p->enemy
                                : game.roundState >= MGameSystem::RoundKO && inUse(p->lastEnemy) ? p->lastEnemy
                                                                                              : nullptr;
        if (!target)
            continue;
        const int state = p->stateNo;
        if (state == 0 || state == 11 || state == 20 || state == 40) {
            p->autoTurn(target);
        } else if (state == 52 && p->animState) {
            const MAnimElement* element = p->animState->element;
            // In state 52 the turn waits until the element's time has passed; without an element
            // the limit is 0 and the turn comes at once.
            if (p->animState->elementTime >= (element ? element->time : 0))
                p->autoTurn(target);
        }
    }
}

void MFightInput::skips(MGameSystem& game, unsigned key)
{
    const unsigned button = key & 0xF;
    if (button < FirstAttack || button > LastAttack || !game.fightScreen)
        return;
    const MRound& round = game.fightScreen->round;
    const bool intro = game.roundState == MGameSystem::RoundIntro
                       || (game.roundState == MGameSystem::RoundWait && game.roundStateTime >= 3);
    // introSkip lets the skip and its fade start once, however often a button is pressed.
    if (intro && game.introTime <= round.roundTextTime + 2 && !game.introSkip) {
        game.introSkip = true;
        // A game height of 240 gives a border of 30.
        game.fade(true, 12, int(game.gameCoord.height) / 8);
    } else if (game.roundState == MGameSystem::RoundWin && game.roundStateTime > round.overWinTime
               && game.roundStateTime < game.winEndTime - 17) {
        // Jumps ahead to 17 ticks before the end: with winEndTime 200 the clock goes to 183. The
        // strict comparison above keeps a later press from setting it back.
        game.roundStateTime = game.winEndTime - 17;
        game.winSkipped = true;
    }
}

// Each active command counts down its buffer time; at the end of a pause that froze the
// player, the commands entered during it stay active until the pause is over.
void MFightInput::expireCommands(const MGameSystem& game, MPlayer& p, const SlotState& state)
{
    if (state.timerHold)
        return;
    int floor = 0;
    const int pause = game.activePause;
    if (pause >= 0) {
        const MPauseRecord& record = game.pauseRecords[pause];
        const int moveTime = pause == 1 ? int(p.superPauseMoveTime) : int(p.pauseMoveTime);
        // Applies to a player who may not move during the pause. A command that is active then
        // settles at 2, and counts down to 0 once the floor is gone.
        if (moveTime == 0 && record.time < record.endCmdBufferTime)
            floor = 2;
    }
    for (MWatched<std::uint8_t>& active : p.commandActive) {
        if (active > 0)
            active = std::uint8_t(std::max(active - 1, floor));
    }
}

// The command set in use, then the character's own, over the same new history entries.
void MFightInput::matchCommands(const MGameSystem& game, MPlayer& p)
{
    const int end = p.cmdProcessor.end();
    p.matchCommands(unsigned(game.gameTick), 1);
    // The first pass moves the end mark, so it is put back for the second pass to see the same
    // entries.
    p.cmdProcessor.setEnd(end);
    p.matchCommands(unsigned(game.gameTick), 2);
}

// Directions and releases enter the history at once, while plain button presses wait in
// pendingButtons until a tick without a key. Two buttons pressed on successive ticks thus become
// one entry with both bits.
void MFightInput::feedCommands(MGameSystem& game, MPlayer& p, SlotState& state, unsigned key)
{
    if (p.root && p.root->ai.controlled) {
        // Helpers of a computer-controlled root match against a copy of the root's history.
        p.cmdProcessor = p.root->cmdProcessor;
        return;
    }
    std::uint32_t code = MCommandBuffer::keyIndexToKeyCode(key);
    if (!code) {
        if (state.pendingButtons) {
            p.cmdProcessor.insert(state.pendingButtons, unsigned(game.gameTick), 0);
            state.pendingButtons = 0;
        }
        return;
    }
    std::uint32_t held = 0;
    // A press notes its tick and the release measures from it: pressed at 100 and released at 130
    // gives 30 ticks held.
    if (code & 0xFFFF) {
        const int bit = __builtin_ctz(code & 0xFFFF);
        if (code & c_release)
            held = unsigned(game.gameTick) - state.pressTicks[bit];
        else
            state.pressTicks[bit] = unsigned(game.gameTick);
    }
    if (std::find(std::begin(c_directionCodes), std::end(c_directionCodes), code & ~c_release)
        != std::end(c_directionCodes)) {
        // Rebuilt from the keys now held, so that up with forward forms one code, 0x3000. A change
        // first inserts the release of the old direction; if no direction is left, no new one
        // follows.
        std::uint32_t direction = 0;
        for (unsigned b = Up; b <= Back; ++b) {
            if (p.cmdBuffer.isHeld(b))
                direction |= c_directionCodes[b - 1];
        }
        if (direction != state.heldDirection) {
            if (state.heldDirection)
                p.cmdProcessor.insert(state.heldDirection | c_release, unsigned(game.gameTick), held);
            code = direction | (code & 0x100000);
            state.heldDirection = direction;
        }
    }
    if (code & 0x11F000)
        p.cmdProcessor.insert(code, unsigned(game.gameTick), held);
    else
        state.pendingButtons |= code;
}

// On the ground, held keys decide; an air jump needs a fresh press of up. Guarding outranks the
// other moves, but holding forward and back together cancels any decision.
int MFightInput::movementDecision(MGameSystem& game, MPlayer& p, unsigned key) const
{
    const bool up = p.cmdBuffer.isHeld(Up);
    const bool down = p.cmdBuffer.isHeld(Down);
    const bool forward = p.cmdBuffer.isHeld(Forward);
    const bool back = p.cmdBuffer.isHeld(Back);
    int decision = Stay;
    switch (int(p.stateType)) {
    case Air:
        decision = (key & 0xF) == Up && !(key & 0x10) ? AirJump : Stay;
        break;
    case Stand:
        decision = up ? Jump : down ? Crouch : (forward != back) ? Walk : Stay;
        break;
    default:
        break;
    }
    // Cleared on each call; wantsGuard and move set it again, and regularHit reads it when an
    // attack connects.
    p.guarding = false;
    if (game.gameType == 0 && back && wantsGuard(game, p))
        decision = Guard;
    if (forward && back)
        decision = Stay;
    return p.noAutoMove ? Stay : decision;
}

// Has a side effect: any attacking opponent sets p.guarding, even one out of range. The result is
// true when at least one of them is within guard distance.
bool MFightInput::wantsGuard(MGameSystem& game, MPlayer& p) const
{
    const int state = p.stateNo;
    // The guard states 151, 153 and 155 count as ready without control, so a guard can be kept up
    // through them.
    const bool ready = (p.moveType == Idle && p.ctrl) || (p.moveType == Idle && state == 52) || state == 151
                       || state == 153 || state == 155;
    if (!ready || p.cmdBuffer.isHeld(Up))
        return false;
    const int type = p.stateType;
    if ((type == Stand && p.assertSpecial[MPlayer::NoStandGuard])
        || (type == Crouching && p.assertSpecial[MPlayer::NoCrouchGuard])
        || (type == Air && p.assertSpecial[MPlayer::NoAirGuard]))
        return false;
    MPlayerList& list = *game.playerList;
    bool guards = false;
    for (int slot = list.first; slot <= list.last; ++slot) {
        const MPlayer* other = list.at(slot);
        const bool threat = other && (other->moveType == Attack || (other->projectiles && other->projectiles->count(0) > 0));
        if (!inUse(other) || other == &p || other->team == 0 || other->team == p.team || !threat)
            continue;
        p.guarding = true;
        guards = guards || other->attackOnGuardDist(p);
    }
    return guards;
}

void MFightInput::move(MGameSystem& game, MPlayer& p, int decision) const
{
    const bool downHeld = !p.noAutoMove && p.cmdBuffer.isHeld(Down);
    const int state = p.stateNo;
    switch (decision) {
    case Stay:
        // Walking ends by setting the fields directly instead of calling changeState.
        if (state == 20) {
            p.stateNo = 0;
            p.prevStateNo = 20;
            p.stateTime = 0;
        }
        break;
    case Walk:
        if (p.ctrl && !p.assertSpecial[MPlayer::NoWalk] && state != 20)
            p.changeState(20);
        break;
    case Jump:
        if (p.ctrl && game.roundState != MGameSystem::RoundKO)
            p.changeState(40);
        break;
    case AirJump:
        // Height is negative y: at -40 with a limit of 35 the jump is allowed, as 40 > 35.
        // guardHit sets airJumpsLeft to 0, so a guarded hit rules it out.
        if (p.ctrl && p.airJumpsLeft > 0 && -p.pos.y > p.constants.airJumpHeight) {
            p.changeState(45);
            --p.airJumpsLeft;
        }
        break;
    case Crouch:
        if (!p.ctrl)
            break;
        p.vel.z = 0;
        // State 100 keeps its horizontal speed when going into the crouch; other states stop
        // first.
        if (state != 100)
            p.vel.x = 0;
        if (state == 100 || (state != 10 && state != 11))
            p.changeState(10);
        break;
    default:
        // The listed states are left out so that holding back does not restart the guard on every
        // tick.
        if (p.moveType == Idle && p.ctrl && state != 120 && state != 130 && state != 131 && state != 132
            && state != 140) {
            if (state != 100 && p.stateType != Air)
                p.vel.x = 0;
            if (p.stateType != Air)
                p.vel.z = 0;
            p.changeState(120);
        }
        p.guarding = true;
        break;
    }
    // Looks at the state type after the switch. With noAutoMove set, downHeld is false, so a
    // crouching player with control stands up even while down is held.
    if (p.stateType == Crouching && p.ctrl && !downHeld)
        p.changeState(12);
}

} // namespace Engine
