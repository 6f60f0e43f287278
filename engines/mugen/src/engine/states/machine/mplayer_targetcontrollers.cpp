// The controllers that act on the player's targets and bind players to their relatives.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/states/machine/controllerrun.h"
#include "engine/states/statecontroller.h"

namespace Engine {

namespace {

// Carries out the controllers that change a player's targets or tie the player to its parent or
// root. executeTargetController picks the handler by type; the handler reads its parameters from
// the run, and most then walk the matching targets through forEachTarget. Offsets are scaled by
// the player that runs the controller, not by the target. Illegal values draw a warning and are
// replaced by a usable one, so the controller still takes effect.
enum BindPoint { BindFoot = 0, BindMid = 1, BindHead = 2 };

// An id of -1 matches any target; other ids must equal the target's hitChainId.
bool matches(const MTarget& target, int id)
{
    return id == -1 || target.player->hitChainId == id;
}

// Calls act(target) for every target that matches id and is not guarding; act returns false
// to stop the walk.
template <typename Act>
void forEachTarget(MPlayer& p, int id, Act act)
{
    // Walks the capacity, not the count, because the table can have empty places between targets.
    for (int index = 0; index < int(p.targets->capacity()); ++index) {
        MTarget* target = p.targets->itemAt(index);
        if (target && matches(*target, id) && !target->player->guarding && !act(*target))
            return;
    }
}

// Accepts -1 and above. From -2 downwards it warns and answers 1, so -5 binds for a single unit of
// time.
int bindTime(ControllerRun& run, int slot, const char* message)
{
    const int time = run.i(slot);
    if (time > -2)
        return time;
    run.player.warningFmt(run.line(), "%s", message);
    return 1;
}

void targetBind(ControllerRun& run)
{
    MPlayer& p = run.player;
    const int time = bindTime(run, 0, "set illegal target bindtime");
    const float x = run.f(3);
    const float y = run.f(4);
    // Noted even when no target matches the id.
    if (g_system)
        p.lastTargetBindTick = g_system->gameTick;
    forEachTarget(p, run.i(2), [&](MTarget& target) {
        target.bindTime = time;
        // An offset that was not given keeps the value the target already has.
        if (isGiven(x))
            target.bindPosX = p.localToScreen(x);
        if (isGiven(y))
            target.bindPosY = p.localToScreen(y);
        return true;
    });
}

// The target's foot, mid or head point in game units, cut to whole numbers.
void bindPoint(const MPlayer& target, int point, double& x, double& y)
{
    x = y = 0;
    // The foot is the origin of the player, so its offset stays 0, 0.
    if (point != BindMid && point != BindHead)
        return;
    const std::int32_t* local = point == BindMid ? target.constants.midPos : target.constants.headPos;
    const double scale = target.localScale();
    // The cast cuts toward zero: -85 at a scale of 0.5 is -42.5 and becomes -42.
    x = double(int(local[0] * scale));
    y = double(int(local[1] * scale));
}

// Here the player moves to the target, unlike targetBind, which only stores an offset on the
// target.
void bindToTarget(ControllerRun& run)
{
    MPlayer& p = run.player;
    const int time = bindTime(run, 0, "set illegal target bindtime");
    const float x = run.f(3);
    const float y = run.f(4);
    const int point = run.state.p[1].value.i;
    forEachTarget(p, run.i(2), [&](MTarget& target) {
        const MPlayer& held = *target.player;
        double pointX = 0;
        double pointY = 0;
        bindPoint(held, point, pointX, pointY);
        target.bindTime = time;
        if (isGiven(x)) {
            const double amount = pointX + p.localToScreen(x);
            // The offset runs along the target's facing: a target at 100 facing -1 with an amount
            // of 20 puts the player at 80.
            p.pos.x = held.pos.x + held.facing * amount;
            target.bindPosX = float(-(p.facing * amount));
        }
        if (isGiven(y)) {
            const double amount = pointY + p.localToScreen(y);
            p.pos.y = held.pos.y + amount;
            target.bindPosY = float(-amount);
        }
        // Stops after the first match, as the player can stand at one target only.
        return false;
    });
}

void targetState(ControllerRun& run)
{
    MPlayer& p = run.player;
    int state = run.i(0);
    if (state < 0) {
        p.warningFmt(run.line(), "attempted targetstate to negative");
        state = 0;
    }
    MPlayerStateData states;
    states.set(&p);
    forEachTarget(p, run.i(5), [&](MTarget& target) {
        target.held = 1;
        // The states are redirected before the change, so that the number refers to this player's
        // states and not to the target's own.
        target.player->redirectStates(states);
        target.player->changeState(state);
        return true;
    });
}

void targetVelocity(ControllerRun& run, bool add)
{
    MPlayer& p = run.player;
    const float x = run.f(3);
    const float y = run.f(4);
    forEachTarget(p, run.i(2), [&](MTarget& target) {
        MPlayer& held = *target.player;
        if (isGiven(x)) {
            // Positive x means forward for the target, whatever way this player faces: 4 on a
            // target facing -1 gives -4 before scaling.
            const double value = held.facing * p.localToScreen(x);
            held.vel.x = add ? held.vel.x + value : value;
        }
        if (isGiven(y)) {
            const double value = p.localToScreen(y);
            held.vel.y = add ? held.vel.y + value : value;
        }
        return true;
    });
}

void targetFacing(ControllerRun& run)
{
    MPlayer& p = run.player;
    const int value = run.i(0);
    forEachTarget(p, run.i(3), [&](MTarget& target) {
        MPlayer& held = *target.player;
        held.turnLock = false;
        // A positive value makes the target face the same way as this player, a negative one the
        // opposite way. With 0 only turnLock is cleared.
        if ((value > 0 && held.facing != p.facing) || (value < 0 && held.facing == p.facing))
            held.turn();
        return true;
    });
}

// Every target with another hit id goes, guarding or not; the rows after it move up.
void targetDrop(ControllerRun& run)
{
    MPlayer& p = run.player;
    const int exclude = run.i(0);
    // Position among the targets still present, while index is the place in storage. With hit ids
    // 5, 7, 5 and exclude 5, the second target is reported as row 1, and the third then takes row
    // 1.
    int row = 0;
    for (int index = 0; index < int(p.targets->capacity()); ++index) {
        const MTarget* target = p.targets->itemAt(index);
        if (!target)
            continue;
        // keepone is read for every target, as the engine reads it; the drop does not use it.
        run.i(1);
        // Unlike in matches, -1 is no wildcard here: it keeps only targets whose hit id is -1.
        if (target->player->hitChainId == exclude) {
            ++row;
            continue;
        }
        p.targets->itemRemoved(row, 1);
        p.targets->removeAt(index);
    }
}

void bindToRelative(ControllerRun& run, MPlayer* relative, const char* missing)
{
    MPlayer& p = run.player;
    if (!relative) {
        p.warningFmt(run.line(), "%s", missing);
        return;
    }
    // If the bind is refused, time, facing and offsets keep their old values.
    if (!p.bind.set(relative, false)) {
        p.warningFmt(run.line(), "Unable to set bind");
        return;
    }
    p.bind.time = bindTime(run, 0, "illegal helper bindtime");
    int facing = run.i(1);
    if (facing >= 2 || facing <= -2) {
        p.warningFmt(run.line(), "bind's facing param not +/-1 or 0");
        // Cut to its sign, so 3 becomes 1 and -2 becomes -1.
        facing = facing > 0 ? 1 : -1;
    }
    p.bind.facing = facing;
    p.bind.posX = p.localToScreen(run.f(3));
    p.bind.posY = p.localToScreen(run.f(4));
}

} // namespace

// Returns 0 for a type handled here and -1 for others. The parameter slot holding the target id
// differs by type: 2 for binds and velocities, 3 for facing, 5 for state, power and life.
int executeTargetController(ControllerRun& run)
{
    MPlayer& p = run.player;
    switch (run.state.type) {
    case CtrlTargetBind:
        targetBind(run);
        return 0;
    case CtrlBindToTarget:
        bindToTarget(run);
        return 0;
    case CtrlTargetState:
        targetState(run);
        return 0;
    case CtrlTargetPowerAdd: {
        // Evaluated once before the walk, so each target gets the same amount.
        const int value = run.i(0);
        forEachTarget(p, run.i(5), [&](MTarget& target) {
            target.player->addPower(value);
            return true;
        });
        return 0;
    }
    case CtrlTargetLifeAdd: {
        const int value = run.i(0);
        const bool kill = run.i(1) != 0;
        const bool absolute = run.i(2) != 0;
        forEachTarget(p, run.i(5), [&](MTarget& target) {
            target.player->addLife(value, kill, absolute);
            return true;
        });
        return 0;
    }
    case CtrlTargetVelSet:
    case CtrlTargetVelAdd:
        targetVelocity(run, run.state.type == CtrlTargetVelAdd);
        return 0;
    case CtrlTargetFacing:
        targetFacing(run);
        return 0;
    case CtrlTargetDrop:
        targetDrop(run);
        return 0;
    case CtrlBindToParent:
        bindToRelative(run, run.hierarchy.parent, "No parent for bindtoparent");
        return 0;
    case CtrlBindToRoot:
        bindToRelative(run, run.hierarchy.root, "No root for bindtoroot");
        return 0;
    default:
        return -1;
    }
}

} // namespace Engine
