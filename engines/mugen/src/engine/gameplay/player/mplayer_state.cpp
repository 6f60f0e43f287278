/*
 * Changes a player's state, animation, life, power, facing and commands under the rules of the
 * round. redirectStates makes the player use another's states and commands, changeState then looks
 * numbers up there, and resetRedirection ends it. Relative changes of life and power end in
 * setLife and setPower, which clamp them and apply the round's limits. updateLife and updatePower
 * let the displayed bars follow the real values, and turn keeps the command buffer in step with
 * the facing.
 */
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcommand.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/states/mstatedef.h"
#include "engine/support/saturated.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr int KnockedDownState = 5150;
constexpr int StandAnim = 5;
constexpr int CrouchAnim = 6;
constexpr unsigned HoldStep = 0x20000;

// Bit 0 of the flags enables changes to life and power; without a game system they are on.
bool lifeAndPowerOn()
{
    return !g_system || (g_system->lifePowerFlags & 1);
}

} // namespace

// The new number and time are stored even when the state is not found, which only logs a warning.
// That warning already prints the new number as the current state, so the old one is passed in the
// text.
void MPlayer::changeState(int stateNumber)
{
    MGroupedMap<MStateDef>* states = stateOwner.states ? stateOwner.states : charData ? charData->stateDefs.get() : nullptr;
    const int found = states ? states->find(stateNumber, 0) : -1;
    const int previous = stateNo;
    prevStateNo = previous;
    stateNo = stateNumber;
    stateTime = 0;
    if (found < 0)
        warningFmt("changed to invalid state %i (from state %i)\n", stateNumber, previous);
}

void MPlayer::changeAnim(int action, bool fromOwner)
{
    // The animation set is chosen again only when the flag differs from the last call. The owner's
    // set is used only under redirected states that supply one, otherwise the character's own.
    if (fromOwner != animFromOwner) {
        animFromOwner = fromOwner;
        const bool owners = fromOwner && !stateOwner.isOwn() && stateOwner.animations;
        animState->animations = owners ? stateOwner.animations : charData ? charData->animations.get() : nullptr;
    }
    invalidAnim = !animState->change(action, false);
    if (invalidAnim)
        warningFmt("Changed to invalid action %i", action);
}

void MPlayer::redirectStates(const MPlayerStateData& data)
{
    stateOwner = data;
    if (data.commands != commands)
        commands = data.commands;
}

void MPlayer::resetRedirection()
{
    // Must run before stateOwner is cleared, since the comparison tells whether the commands in
    // use came from it.
    if (commands == stateOwner.commands && charData)
        commands = &charData->commands;
    stateOwner = MPlayerStateData{};
}

// Clamps to 0 up to lifeMax, then applies the exceptions that keep a player at 1, and reports a
// defeat.
void MPlayer::setLife(int value)
{
    if (!lifeAndPowerOn())
        return;
    // Once the over-hit time of a KO has passed, the life of a player still alive no longer
    // changes.
    if (g_system && g_system->roundState == MGameSystem::RoundKO && alive
        && g_system->roundStateTime >= g_system->overHitTime)
        return;
    int next = std::min(std::max(value, 0), lifeMax);
    if (next == 0 && g_system && g_system->noKO)
        next = 1;
    // Only helpers of type 1 can reach zero; the others stop at 1.
    if (next == 0 && isHelper)
        next = helperType == 1 ? 0 : 1;
    life = next;
    // A defeat is reported only for a player that is no helper and only during the fight itself.
    if (next > 0 || isHelper || !g_system || g_system->roundState != MGameSystem::RoundFight)
        return;
    if (lastAttacker)
        g_system->playerNoLife(lastAttacker->team, team, hitAttr);
    else
        g_system->setWinIcon(team == 1 ? 2 : 1, 6);
}

void MPlayer::addLife(int value, bool mayKill, bool absolute)
{
    int change = value;
    // Only losses are scaled by defence, and the cast cuts toward zero: -10 at 1.5 is -15.75 and
    // becomes -15. A loss that would vanish still costs 1.
    if (!absolute && value < 0) {
        change = int((double(value) - 0.5) * double(defenceMultiplier));
        if (change == 0)
            change = -1;
    }
    const int next = saturatedSum(life, change);
    // Without mayKill the change stops at 1 life.
    setLife(next > 0 || mayKill ? next : 1);
}

// Power is read and written through powerOwner, so it may belong to another player's record.
void MPlayer::addPower(int value)
{
    setPower(saturatedSum(*powerOwner, value));
}

void MPlayer::setPower(int value)
{
    if (!lifeAndPowerOn())
        return;
    const bool roundOver = g_system && (g_system->roundState == MGameSystem::RoundKO
                                        || g_system->roundState == MGameSystem::RoundWin);
    // After the fight new values are ignored, yet the refill for infinite power below still
    // applies.
    if (!roundOver)
        *powerOwner = std::min(std::max(value, 0), *powerMaxOwner);
    if (g_system && g_system->infinitePower)
        *powerOwner = *powerMaxOwner;
}

int MPlayer::calculateDamage(int damage) const
{
    // Rounds to the nearest whole number. Damage of 1 at 0.2 would be 0 and is raised to 1, unless
    // the multiplier itself is zero.
    int result = int(std::floor(double(damage) * double(attackMultiplier) + 0.5));
    if (damage > 0 && result == 0 && float(attackMultiplier) != 0.0f)
        result = 1;
    return result;
}

int MPlayer::calculateHitDamage(int damage, bool mayKill) const
{
    // The hit is added to the damage already pending, in 64 bits so that the sum cannot overflow
    // an int: 50 at a multiplier of 1 with 30 pending makes 80. The pending part is taken off
    // again on return, which leaves 50.
    std::int64_t total = std::int64_t(double(damage) * double(defenceMultiplier) + 0.5) + hitDamage;
    if (damage > 0 && total == 0)
        total = 1;
    if (!mayKill && std::int64_t(life) - hitDamage <= total && alive)
        total = std::int64_t(life) - hitDamage - 1;
    return saturated(total - hitDamage);
}

void MPlayer::updateLife()
{
    if (g_system && (g_system->matchPaused || g_system->slowCounter != 0))
        return;
    // Small maxima would divide to zero and stall the bar, so they use a step of 1.
    const int step = lifeMax > -25 && lifeMax < 25 ? 1 : lifeMax / 25;
    if (lifeBar > life) {
        const int fall = lifeMax > -100 && lifeMax < 100 ? -1 : -(lifeMax / 100);
        // Falls by a hundredth of the maximum plus a tenth of the gap, never below life: with a
        // maximum of 1000, a bar of 1000 and life 800 the next value is 970.
        lifeBar = saturated(std::max<std::int64_t>(std::int64_t(lifeBar) + fall - (std::int64_t(lifeBar) - life) / 10, life));
    } else if (lifeBar < life) {
        lifeBar = life >= step ? saturatedSum(lifeBar, step) : int(life);
    }
    // Red life waits for the bar to arrive and, below, for the hit to end or for 60 ticks in the
    // knocked-down state.
    if (lifeBar != life)
        return;
    if (moveType == 2 && !(stateNo == KnockedDownState && stateTime >= 60))
        return;
    // The cut to int takes at least 1 off at each step, so a gap of 1 closes as well.
    if (redLife > life)
        redLife = int(redLife - 0.1 * (redLife - life));
    else if (redLife < life)
        redLife = life;
}

void MPlayer::updatePower()
{
    const bool still = g_system && (g_system->matchPaused || g_system->slowCounter != 0);
    if (!still) {
        // Rises by a twentieth of the gap plus 15: from 0 toward 1000 the first step gives 65. A
        // step past the power is set back by the next call.
        if (power > powerBar)
            powerBar = saturated(std::int64_t(powerBar) + (std::int64_t(power) - powerBar) / 20 + 15);
        else if (power < powerBar)
            powerBar = power;
    }
    // Levels are full thousands, so 2500 is level 2. They are followed even while the bar stands
    // still, and the sound plays only on a rise.
    const int level = power / 1000;
    if (level == powerLevel)
        return;
    if (power <= 9999 && level > powerLevel && g_system)
        g_system->playPowerLevelSound(level);
    powerLevel = level;
}

void MPlayer::turn()
{
    facing = -facing;
    updateFacingDirection();
}

void MPlayer::updateFacingDirection()
{
    // In input mode 1 the side of the enemy decides the direction, not the facing; without an
    // enemy the facing is used.
    const bool byPosition = g_system && g_system->inputDirMode == 1 && enemy;
    cmdBuffer.updateFacing(byPosition ? pos.x > enemy->pos.x : facing == -1);
}

void MPlayer::autoTurn(const MPlayer* enemy)
{
    if (!enemy || turnLock || assertSpecial[NoAutoTurn])
        return;
    // Before the KO a player without control keeps its facing.
    if (!ctrl && g_system && g_system->roundState < MGameSystem::RoundKO)
        return;
    // Positive only when the enemy is behind: facing 1 at 100 with the enemy at 50 gives 50 and
    // turns. At the same x nothing happens.
    if (facing * (pos.x - enemy->pos.x) <= 0)
        return;
    turn();
    if (stateType == 1)
        animState->change(StandAnim, true);
    else if (stateType == 2)
        animState->change(CrouchAnim, true);
}

// Pass 1 tests the commands in use, which redirected states may have replaced; any other pass
// tests the character's own.
void MPlayer::matchCommands(unsigned tick, int pass)
{
    const MCommands* set = pass == 1 ? commands : charData ? &charData->commands : nullptr;
    if (!set || !set->commands)
        return;
    const auto counts = [](const MCommand& command) { return command.label >= 0 && command.label < CommandCount; };
    // Moves the end one input at a time and tries all commands at each step, so that several
    // inputs waiting in the buffer are not skipped over.
    while (cmdProcessor.end() != cmdProcessor.next()) {
        cmdProcessor.setEnd(cmdProcessor.end() + 1);
        for (std::uint32_t i = 0; i < set->count; ++i) {
            const MCommand& command = set->commands[i];
            unsigned first = 0;
            // A sequence that began before the last match was counted then.
            if (counts(command) && cmdProcessor.match(command, &first)
                && std::int64_t(first) > commandTick[command.label]) {
                // The label indexes both arrays, which is why counts() checks its range first.
                commandActive[command.label] = command.activeTicks();
                commandTick[command.label] = std::int32_t(tick);
            }
        }
    }
    // Single-step hold commands are tested against the current key, not as a sequence, so each
    // call renews them for as long as the key is held.
    for (std::uint32_t i = 0; i < set->count; ++i) {
        const MCommand& command = set->commands[i];
        if (counts(command) && command.steps.size() == 1 && (command.steps[0].code & HoldStep)
            && cmdProcessor.matchKey(command.steps[0].code, 0)) {
            commandActive[command.label] = 1;
            commandTick[command.label] = std::int32_t(tick);
        }
    }
}

} // namespace Engine
