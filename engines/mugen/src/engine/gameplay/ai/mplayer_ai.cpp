// The AI's tick: what it hears from other players, the keys it holds outside a fight, and
// the training dummy that stands in for the AI in a training match.
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/ai/maikeys.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include <cmath>

namespace Engine {

namespace {

constexpr int TrainingMode = 3;
constexpr int JamTicks = 5;
// The dummy's distances are given for a 320-wide game.
constexpr int DistanceBase = 320;
constexpr int EdgeMargin = 5;
constexpr std::int32_t GuardHigh = 4;
constexpr std::int32_t GuardLow = 8;
constexpr std::int32_t GuardMask = 0xC;

bool isAttacking(const MPlayer& p) { return p.moveType == 1; }

// Reads g_system unchecked: the dummy's code runs only from updateAI(), which returns early
// without it.
double gameWidth() { return g_system->gameCoord.width; }

// Held forward and back (or up and down) together cancel; the AI keeps the one that counts.
void resolveOpposites(MPlayer& p)
{
    MCommandBuffer& keys = p.cmdBuffer;
    // A guarding player keeps back, the key that dummyGuard() holds; otherwise forward wins. Of up
    // and down, down stays.
    if (keys.isHeld(MAIKeys::Forward) && keys.isHeld(MAIKeys::Back))
        MAIKeys::release(keys, p.guarding ? MAIKeys::Forward : MAIKeys::Back);
    if (keys.isHeld(MAIKeys::Up) && keys.isHeld(MAIKeys::Down))
        MAIKeys::release(keys, MAIKeys::Up);
}

// Crouches for a low attack and stands for a high one, holding back.
void dummyGuard(MPlayer& p, const MPlayer& target)
{
    MCommandBuffer& keys = p.cmdBuffer;
    MAIKeys::release(keys, MAIKeys::Up);
    MAIKeys::release(keys, MAIKeys::Forward);
    const std::int32_t height = target.hitDef.guardFlag & GuardMask;
    // With both height bits set, or neither, the down key stays as it is and the dummy keeps its
    // stance.
    if (height == GuardLow)
        MAIKeys::press(keys, MAIKeys::Down);
    else if (height == GuardHigh)
        MAIKeys::release(keys, MAIKeys::Down);
    MAIKeys::press(keys, MAIKeys::Back);
}

// A crouching dummy that has to move first lets go of its keys for a while.
bool armJam(MPlayer& p, bool movedWhileCrouching)
{
    if (p.ai.dummyMode != 1 || !movedWhileCrouching)
        return false;
    // While the countdown runs, trainingDummy() returns at once, and the caller that gets true
    // does not press its walking key this tick.
    p.ai.work.jamCountdown = JamTicks;
    return true;
}

// True when the dummy walked towards the target this tick or waits for it.
bool dummyApproach(MPlayer& p, const MPlayer& target)
{
    MCommandBuffer& keys = p.cmdBuffer;
    // A distanceX of 80 in a game 640 wide gives a limit of 160.
    const double limit = double(p.ai.distanceX) * gameWidth() / DistanceBase;
    const double dx = double(p.pos.x) - double(target.pos.x);
    if (std::fabs(dx) > limit) {
        // Must be read before the releases below, which clear these keys.
        const bool moving = keys.isHeld(MAIKeys::Up) || keys.isHeld(MAIKeys::Forward) || keys.isHeld(MAIKeys::Down)
                            || keys.isHeld(MAIKeys::Back);
        const bool armed = armJam(p, moving);
        MAIKeys::release(keys, MAIKeys::Up);
        MAIKeys::release(keys, MAIKeys::Down);
        MAIKeys::release(keys, MAIKeys::Back);
        if (!armed)
            MAIKeys::press(keys, MAIKeys::Forward);
        return true;
    }
    // The target closes in by itself: let it come.
    if (double(target.facing) * -20.0 * target.vel.x > limit - std::fabs(dx) && p.vel.x * dx <= 0)
        return true;
    // Close enough: letting go of a held forward key takes up this tick. On later ticks the key is
    // up, and false lets retreat, posture and button jam have their turn.
    if (!keys.isHeld(MAIKeys::Forward))
        return false;
    MAIKeys::release(keys, MAIKeys::Forward);
    return true;
}

bool dummyRetreat(MPlayer& p, const MPlayer& target)
{
    MCommandBuffer& keys = p.cmdBuffer;
    const double limit = double(p.ai.distanceY) * gameWidth() / DistanceBase;
    const double dx = double(p.pos.x) - double(target.pos.x);
    // Within 5 units of either edge the dummy does not start backing away.
    const bool room = p.pos.x - p.edgeLeft >= EdgeMargin && p.edgeRight - p.pos.x >= EdgeMargin;
    if (room && std::fabs(dx) < limit) {
        const bool moving = keys.isHeld(MAIKeys::Up) || keys.isHeld(MAIKeys::Forward) || keys.isHeld(MAIKeys::Down);
        const bool armed = armJam(p, moving);
        MAIKeys::release(keys, MAIKeys::Up);
        MAIKeys::release(keys, MAIKeys::Forward);
        MAIKeys::release(keys, MAIKeys::Down);
        if (!armed)
            MAIKeys::press(keys, MAIKeys::Back);
        return true;
    }
    // Compares twenty times the target's speed with the spare distance. With facing 1, vel.x 3, a
    // distance of 150 and a limit of 100, 60 exceeds 50 and the dummy leaves its keys as they are,
    // provided vel.x * dx is not negative.
    if (double(target.facing) * 20.0 * target.vel.x > std::fabs(dx) - limit && p.vel.x * dx >= 0)
        return true;
    if (!keys.isHeld(MAIKeys::Back))
        return false;
    MAIKeys::release(keys, MAIKeys::Back);
    return true;
}

void dummyPosture(MPlayer& p)
{
    MCommandBuffer& keys = p.cmdBuffer;
    const int posture = p.ai.dummyMode;
    // Modes 0 and 1 differ only in the down key: 1 holds it, 0 lets it go.
    if (posture == 0 || posture == 1) {
        MAIKeys::release(keys, MAIKeys::Up);
        if (posture == 1)
            MAIKeys::press(keys, MAIKeys::Down);
        else
            MAIKeys::release(keys, MAIKeys::Down);
        MAIKeys::release(keys, MAIKeys::Back);
        MAIKeys::release(keys, MAIKeys::Forward);
        return;
    }
    // Any other mode leaves the keys alone.
    if (posture != 2 && posture != 3)
        return;
    MAIKeys::release(keys, MAIKeys::Forward);
    MAIKeys::release(keys, MAIKeys::Down);
    MAIKeys::release(keys, MAIKeys::Back);
    const bool airborne = p.pos.y != 0.0f;
    // A repeated jump lets go at the apex so that the next one can start on landing.
    const bool letGo = posture == 2 ? airborne : airborne && p.vel.y <= 0.0f;
    // Mode 2 lets go of up whenever it is off the ground and presses it only on the ground; mode 3
    // may also press it in the air.
    if (letGo)
        MAIKeys::release(keys, MAIKeys::Up);
    else if (posture == 3 || !airborne)
        MAIKeys::press(keys, MAIKeys::Up);
}

void dummyJam(MPlayer& p)
{
    const int button = p.ai.buttonJam;
    if (button <= 0)
        return;
    // Buttons 1 to 7 map to the key codes of a to s: button 3 gives 7, which is C.
    MAIKeys::toggle(p.cmdBuffer, button <= 7 ? unsigned(button) + 4 : unsigned(button));
    // Five ticks are waited out, so the key changes every sixth tick: six ticks held, six
    // released.
    p.ai.work.jamCountdown = JamTicks;
}

void trainingDummy(MPlayer& p, const MPlayer& target)
{
    // The order sets the priorities: a running countdown blocks everything, guarding comes before
    // keeping distance, and posture and button jam run only when nothing earlier returned.
    MAIWork& work = p.ai.work;
    if (work.jamCountdown > 0) {
        --work.jamCountdown;
        return;
    }
    if (work.attackNear && !isAttacking(p) && p.ctrl) {
        if (p.ai.guardMode != 0) {
            dummyGuard(p, target);
            return;
        }
        // With guarding switched off, back is let go because it is the key that guards.
        MAIKeys::release(p.cmdBuffer, MAIKeys::Back);
    }
    if (p.guarding) {
        if (!work.attackNear && p.cmdBuffer.isHeld(MAIKeys::Up))
            MAIKeys::release(p.cmdBuffer, MAIKeys::Back);
        return;
    }
    // distanceX is the farthest and distanceY the nearest horizontal distance the dummy keeps; 0
    // switches either off.
    if (p.ai.distanceX > 0 && dummyApproach(p, target))
        return;
    if (p.ai.distanceY > 0 && dummyRetreat(p, target))
        return;
    dummyPosture(p);
    dummyJam(p);
}

} // namespace

// Tells every other active AI-controlled player of an event of this player. Entering a state also
// flags this player's own registration as pending.
void MPlayer::registerToAIs(int kind, int stateNumber, MGroupedMap<MAITable>* tables)
{
    if (kind == MAIEvent::EnteredState)
        ai.work.registrationPending = true;
    MPlayerList* list = g_system ? g_system->playerList : nullptr;
    for (int s = list ? list->first : 1; list && s <= list->last; ++s) {
        MPlayer* other = list->at(s);
        if (!other || other == this || !other->active || !other->ai.controlled)
            continue;
        MAIWork& work = other->ai.work;
        // A full queue drops the event. A queued event holds plain pointers to this player and its
        // tables, which must stay valid until it is handled.
        if (work.eventCount < MAIWork::EventCapacity)
            work.events[work.eventCount++] = MAIEvent{this, kind, stateNumber, tables};
    }
}

void MPlayer::updateAI()
{
    MPlayer* target = enemy;
    if (!ai.controlled || !target || !target->active || !g_system)
        return;
    // -1 ends the list, so no forced command carries over from the previous tick.
    ai.forcedCommands[0] = -1;
    if (g_system->roundState != MGameSystem::RoundFight) {
        // Held keys are let go outside the fight, while keys still in delayedKeys stay queued.
        MAIKeys::releaseAll(cmdBuffer);
        return;
    }
    resolveOpposites(*this);
    MAIWork& work = ai.work;
    // One delayed key is fed per tick and takes up the whole tick, so a tap from queueTap() is
    // pressed on one tick and released on the next before the AI decides anything again.
    if (const unsigned key = work.delayedKeys.consumeKey()) {
        cmdBuffer.insertKey(key);
        return;
    }
    bool near = false;
    // False when there is no reading, too. It must be set before the dummy runs, which chooses
    // between guarding and moving by it.
    work.attackNear = MTriggerReadings::inGuardDistance(*this, near) && near;
    // The dummy takes over only in training mode with dummyControl 0; otherwise the AI thinks for
    // itself.
    if (g_system->matchMode != TrainingMode || ai.dummyControl != 0) {
        aiThink();
        return;
    }
    trainingDummy(*this, *target);
}

} // namespace Engine
