// The resumable state machine of a player: the outer phases of a tick, the inner phases over
// one statedef's controllers, entering a state, and the bookkeeping around each controller.
#include "engine/gameplay/player/mplayer.h"

#include "debugdata/mdebugstatemachine.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/states/mlineinfo.h"
#include "engine/states/mstatedef.h"
#include "engine/states/mtriggerlines.h"
#include "engine/states/triggertables.h"

#include <cstring>

namespace Engine {

namespace {

// Runs one player's tick as a machine that can stop before a trigger line or a controller's run
// and resume there on the next call. The outer phases take states -3, -2 and -1, then the current
// state, repeated while its controllers change it, then the closing step. The state phases hand a
// statedef to runControllers, which tests triggers and executes controllers. The position is kept
// in machine between calls: true means the tick is still open, false that it is over. Between the
// layers, InnerIdle says that no statedef is in progress.
constexpr int StuckLoopLimit = 2500;

enum Outer { OuterBegin = 0, OuterMinus3 = 1, OuterMinus2 = 2, OuterMinus1 = 3, OuterCurrent = 5, OuterEnd = 6,
             OuterFinished = 7 };
enum Inner { InnerIdle = 0, InnerNext = 1, InnerTriggerAll = 2, InnerTriggers = 3, InnerExecute = 4 };
// OutsideCustom and InsideCustom say whether a special state runs while the player is in its own
// states or in borrowed ones. OwnStates makes the lookup use the player's own statedefs even while
// it is in borrowed ones.
enum SpecialFlags : unsigned { OwnStates = 1, OutsideCustom = 2, InsideCustom = 4 };

MPlayerList* playerList()
{
    return g_system ? g_system->playerList : nullptr;
}

MPlayer* slotPlayer(int slot)
{
    MPlayerList* list = playerList();
    return list ? list->at(slot) : nullptr;
}

MDebugStateMachine* debugView()
{
    return g_system ? &g_system->stateMachineView : nullptr;
}

bool versusRules()
{
    return !g_system || g_system->gameType == 0;
}

// Also answers false when the controller has no trigger table, so callers can probe for a next
// line or group without a check of their own.
bool hasLine(const MState& state, int group, int line)
{
    return state.triggers.lines && state.triggers.lineCount > 0 && state.triggers.lines->find(group, line) >= 0;
}

// The pattern 0xFFFFFFFF is a NaN, which compares unequal even to itself, so the bits are compared
// instead of the float.
bool isUnset(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0xFFFFFFFFu;
}

} // namespace

void MPlayer::getHierarchy(PlayerHierarchy& hierarchy) const
{
    // Indexed by slot: 1 pairs with 3 and 2 with 4, in both directions. Entry 0 is a filler, as
    // the lookup below accepts slots 1 to 4 only.
    static const int partnerSlots[] = {0, 3, 4, 1, 2};
    MPlayer* self = const_cast<MPlayer*>(this);
    const bool versus = versusRules();
    hierarchy.enemy = versus ? enemy : nullptr;
    // In versus play the leader is the player in the slot numbered like the team, so team 2 looks
    // in slot 2. Without one the player leads itself, so leader is never null here.
    MPlayer* sideLeader = versus && (team == 1 || team == 2) ? slotPlayer(team) : nullptr;
    hierarchy.leader = sideLeader ? sideLeader : self;
    MPlayer* partner = !isHelper && slot >= 1 && slot <= 4 ? slotPlayer(partnerSlots[slot]) : nullptr;
    hierarchy.partner = partner && partner->active ? partner : nullptr;
    // The id is compared as well as the pointer, because the object behind parent may no longer be
    // the player that parentId was noted for.
    const bool parentValid = isHelper && parent && parent->id == parentId && parent->active;
    hierarchy.parent = parentValid ? parent : nullptr;
    hierarchy.root = root;
}

// Decides whether runControllers may stop between lines. Team 2 and above stop only when the
// player in slot 1 uses the same charData; otherwise their statedefs run through in one call.
bool MPlayer::stepsYield() const
{
    if (team < 2)
        return true;
    const MPlayer* first = slotPlayer(1);
    return first && first->charData == charData;
}

bool MPlayer::executeStateMachine()
{
    try {
        return stepMachine();
    } catch (...) {
        // A critical error ends the run; the next run starts the tick afresh.
        machine = MStateMachineStep{};
        throw;
    }
}

bool MPlayer::stepMachine()
{
    for (;;) {
        switch (machine.outerPhase) {
        case OuterBegin:
            machine.innerPhase = InnerIdle;
            // A skipped tick goes straight to OuterFinished, so neither beginStateMachine nor
            // endStateMachine runs, and this same call returns false.
            if (skipStateMachine) {
                machine.outerPhase = OuterFinished;
                break;
            }
            beginStateMachine();
            machine.outerPhase = !isHelper || (helperType == 1 && hitPauseThisTick) ? OuterMinus3 : OuterMinus1;
            break;
        case OuterMinus3:
        case OuterMinus2:
            // State -3 is left out while the player is in borrowed states, but -2 is not. With -3
            // the flags are 1 | 2 = 3 and the InsideCustom bit (4) is missing; with -2 they are 7
            // and the bit is there.
            executeStateDefMinus(machine.outerPhase == OuterMinus3 ? -3 : -2,
                                 machine.outerPhase == OuterMinus3 ? OwnStates | OutsideCustom
                                                                   : OwnStates | OutsideCustom | InsideCustom);
            if (machine.innerPhase != InnerIdle)
                return true;
            machine.outerPhase = machine.outerPhase == OuterMinus3 ? OuterMinus2 : OuterMinus1;
            machine.stateDef = nullptr;
            machine.controller = nullptr;
            break;
        case OuterMinus1:
            if (!noKeyCtrl)
                executeStateDefMinus(-1, OwnStates | OutsideCustom);
            if (machine.innerPhase != InnerIdle)
                return true;
            // The count starts here and not in OuterCurrent, so a return from OuterEnd to the
            // current state goes on with the old count.
            machine.loopCounter = 0;
            machine.outerPhase = OuterCurrent;
            machine.stateDef = nullptr;
            machine.controller = nullptr;
            break;
        case OuterCurrent: {
            const bool result = executeStateDef();
            // This has to be tested before result: a stop also makes executeStateDef return true,
            // and it would otherwise be counted as a state change.
            if (machine.innerPhase != InnerIdle)
                return true;
            if (!result) {
                machine.outerPhase = OuterEnd;
                machine.stateDef = nullptr;
                machine.controller = nullptr;
                break;
            }
            // Each pass here is one state change within the same tick. The 2500th raises the fatal
            // error, which ends ChangeState cycles that would never let the tick finish.
            if (++machine.loopCounter >= StuckLoopLimit) {
                MGameSystem::fatalError("State machine stuck in loop (stopped after %i loops): %i for %s\n"
                                        "Check your states for infinite ChangeState loops.\n",
                                        StuckLoopLimit, int(stateNo), charData ? charData->name : name);
            }
            break;
        }
        case OuterEnd:
            // A false from endStateMachine sends the player through its current state again before
            // the tick can close.
            machine.outerPhase = endStateMachine() ? OuterFinished : OuterCurrent;
            break;
        default:
            // OuterFinished lands here. The phase is rewound before returning, so the next call
            // begins a new tick.
            machine.outerPhase = OuterBegin;
            return false;
        }
    }
}

void MPlayer::executeStateDefMinus(int stateNumber, unsigned flags)
{
    // Flags and lookup matter only on a fresh start; a resumed call goes straight on with the
    // statedef held in machine. The early returns leave innerPhase idle, which stepMachine reads
    // as "nothing to do, next phase".
    if (machine.innerPhase == InnerIdle) {
        const bool custom = !stateOwner.isOwn() && stateOwner.states;
        if (!(flags & (custom ? InsideCustom : OutsideCustom)) || !charData)
            return;
        MGroupedMap<MStateDef>* states = custom && !(flags & OwnStates) ? stateOwner.states : charData->stateDefs.get();
        const int found = states ? states->find(stateNumber, 0) : -1;
        if (found < 0)
            return;
        machine.stateDef = states->itemAt(found);
        machine.innerPhase = InnerNext;
        machine.controllerIndex = 0;
        machine.triggerLine = 0;
    }
    runControllers(false);
}

bool MPlayer::executeStateDef()
{
    if (machine.innerPhase == InnerIdle) {
        MGroupedMap<MStateDef>* states = stateOwner.states ? stateOwner.states
                                                           : charData ? charData->stateDefs.get() : nullptr;
        const int found = states ? states->find(stateNo, 0) : -1;
        MStateDef* def = found >= 0 ? states->itemAt(found) : nullptr;
        machine.stateDef = def;
        // During a hit pause the statedef's header is not applied, but its controllers are still
        // walked, since those with ignoreHitPause may run.
        if (!hitPauseThisTick) {
            PlayerHierarchy hierarchy;
            getHierarchy(hierarchy);
            if (!updateStateDef(def, hierarchy.leader, hierarchy.enemy))
                return false;
        } else if (!def) {
            return false;
        }
        machine.innerPhase = InnerNext;
        machine.controllerIndex = 0;
        machine.triggerLine = 0;
        machine.stateChanged = false;
    }
    // True means either a stop in the middle or a state change; stepMachine tells them apart by
    // innerPhase.
    return runControllers(true) || machine.stateChanged;
}

void MPlayer::countDownPersistence(const MState& state, int index)
{
    // A persistent of 0 or less is never counted down, so the mark set by a run stays until
    // updateStateDef clears the counters, and the controller runs once per visit. A hit pause
    // freezes the count unless the controller ignores it.
    if (state.persistent <= 0 || (hitPauseThisTick && !state.ignoreHitPause))
        return;
    signed char& counter = controllerCounters[index];
    counter = static_cast<signed char>(counter - 1);
    // A controller whose triggers failed arrives here with 0, and the clamp keeps it ready for the
    // next pass.
    if (counter < 0)
        counter = 0;
}

// Returns true at a stop and false once the statedef is done, with innerPhase back at InnerIdle.
// Needs a non-null machine.stateDef. Without persistence, as for the negative states,
// controllerCounters is neither read nor written.
bool MPlayer::runControllers(bool persistence)
{
    const MInstructionScope::ExecContext context{this, 1, contextWarning};
    MDebugStateMachine* view = debugView();
    for (;;) {
        MGroupedMap<MState>* controllers = machine.stateDef->states;
        const int index = machine.controllerIndex;
        const MState* state = machine.innerPhase == InnerNext ? nullptr : machine.controller;
        if (machine.innerPhase == InnerNext) {
            if (!controllers || index >= int(controllers->count())) {
                machine.innerPhase = InnerIdle;
                return false;
            }
            state = controllers->itemAt(index);
            const bool held = persistence && controllerCounters[index] != 0;
            const bool triggerAll = hasLine(*state, -1, 0);
            if (held || (hitPauseThisTick && !state->ignoreHitPause) || (!triggerAll && !hasLine(*state, 0, 0))) {
                if (persistence)
                    countDownPersistence(*state, index);
                ++machine.controllerIndex;
                continue;
            }
            machine.controller = state;
            // Forgets the commands tested by the previous controller, so that executeState sees
            // only those of this one.
            commandsTested[0] = -1;
            if (view)
                view->resize(state->triggers.lineCount);
            machine.triggerLine = 0;
            machine.triggerGroup = triggerAll ? -1 : 0;
            machine.innerPhase = triggerAll ? InnerTriggerAll : InnerTriggers;
            // Each stop stands before a line: here the controller's first trigger line.
            if (stepsYield())
                return true;
            continue;
        }
        bool stop = false;
        if (machine.innerPhase == InnerExecute) {
            PlayerHierarchy hierarchy;
            getHierarchy(hierarchy);
            // Set to the period and counted down once right after the run. With persistent 3 it
            // becomes 3, then 2, the next two passes are held and bring it to 0, and the fourth
            // pass may run again. With 1 it is back at 0 at once. The counter is a signed char, so
            // periods hold up to 127.
            if (persistence)
                controllerCounters[index] = state->persistent <= 1 ? 1 : static_cast<signed char>(state->persistent & 0xFF);
            const int result = executeState(state, hierarchy);
            if (result & 4)
                machine.stateChanged = true;
            // Bits 1 and 2 end the walk at once. Bit 4 alone only records the state change: the
            // remaining controllers still run, and then executeStateDef reports it.
            if (result & 3) {
                machine.innerPhase = InnerIdle;
                return false;
            }
            if (persistence)
                countDownPersistence(*state, index);
            ++machine.controllerIndex;
            machine.innerPhase = InnerNext;
        } else {
            MGroupedMap<MInstructionScope>* lines = state->triggers.lines;
            const int slot = lines->find(machine.triggerGroup, machine.triggerLine);
            const bool holds = MTriggerLines::lineHolds(*lines->itemAt(slot), context, state->lineInfo);
            if (MDebugStateMachine::Entry* entry = view ? view->entry(slot) : nullptr)
                entry->result = holds;
            ++machine.triggerLine;
            // Lines within a group are joined by "and", numbered groups by "or". A line that holds
            // with another after it changes nothing but triggerLine.
            if (holds && !hasLine(*state, machine.triggerGroup, machine.triggerLine)) {
                // Every triggerall line held: the numbered groups decide, when there are any.
                const bool numbered = machine.triggerGroup == -1 && hasLine(*state, 0, 0);
                machine.triggerGroup = 0;
                machine.triggerLine = 0;
                machine.innerPhase = numbered ? InnerTriggers : InnerExecute;
            } else if (!holds && machine.triggerGroup >= 0 && hasLine(*state, machine.triggerGroup + 1, 0)) {
                ++machine.triggerGroup;
                machine.triggerLine = 0;
                machine.innerPhase = InnerTriggers;
            } else if (!holds) {
                stop = true;
            }
        }
        if (stop) {
            if (persistence)
                countDownPersistence(*state, index);
            ++machine.controllerIndex;
            machine.innerPhase = InnerNext;
        }
        // After a run or a failed trigger the stop waits for the next controller's first line:
        // standing here would name the line just done.
        if (machine.innerPhase != InnerIdle && machine.innerPhase != InnerNext && stepsYield())
            return true;
    }
}

bool MPlayer::updateStateDef(MStateDef* def, MPlayer* leader, MPlayer* enemy)
{
    if (!def) {
        stateDefExists = false;
        // Only the tick of entry clears the contact and hit data when the statedef is missing.
        if (stateTime == 0) {
            moveContact = 0;
            moveContactTime = 0;
            hitDef.attr = 0;
            hitCounters[1] = hitCounters[2] = 0;
        }
        return false;
    }
    stateDefExists = true;
    // The header below is applied on entry only; on later ticks of the state this just confirms
    // that the statedef exists.
    if (stateTime != 0)
        return true;
    const MInstructionScope::ExecContext context{this, 1, contextWarning};
    const MLineInfo* line = def->lineInfo;
    const auto intOf = [&](const MInstructionScope& scope) { return scope.executeAsInt(context, line, false); };
    // A statedef without "type" stands, as the engine documents it: 0 is no state type.
    if (def->type != MStateDef::Unchanged)
        stateType = def->type == 0 ? int(MStateDef::TypeStand) : def->type;
    if (def->moveType != MStateDef::Unchanged)
        moveType = def->moveType;
    if (def->physics != MStateDef::Unchanged)
        physics = def->physics;
    // For juggle, ctrl and anim, -1 leaves the player's value as it is, and anything lower draws a
    // warning and is ignored.
    const int juggle = intOf(def->juggle);
    if (juggle <= -2)
        warning("Illegal juggle points");
    else if (juggle >= 0)
        hitDef.juggle = juggle;
    // The product is negative when the enemy is behind: facing 1 at x 160 with the enemy at 100
    // gives -60, so the player turns.
    if (intOf(def->faceP2) != 0 && enemy && facing * (enemy->pos.x - pos.x) < 0) {
        turnLock = false;
        turn();
    }
    if (intOf(def->hitDefPersist) == 0) {
        hitDef.active = false;
        hitDef.attr = 0;
        hitDef.guardDist = constants.attackDist;
    }
    if (intOf(def->hitCountPersist) == 0)
        hitCounters[1] = hitCounters[2] = 0;
    if (intOf(def->moveHitPersist) == 0) {
        moveContact = 0;
        moveContactTime = 0;
    }
    if (def->sprPriorityGiven)
        sprPriority = intOf(def->sprPriority);
    const int controllerCount = def->states ? int(def->states->count()) : 0;
    // Checked before the controllers run, because controllerCounters is indexed by controller
    // number.
    if (controllerCount > ControllerMax) {
        MGameSystem::fatalError("State %i can only have max of %i controllers\n", int(stateNo), ControllerMax);
    }
    std::memset(controllerCounters, 0, sizeof controllerCounters);
    const float velX = def->velSetX.executeAsFloat(context, line);
    const float velY = def->velSetY.executeAsFloat(context, line);
    if (!isUnset(velX))
        vel.x = facing * localToScreen(velX);
    if (!isUnset(velY))
        vel.y = localToScreen(velY);
    const int control = intOf(def->ctrl);
    if (control < -1 || control > 1)
        warning("ctrl in statedef should be 1 or 0");
    else if (control >= 0)
        ctrl = control != 0;
    const int action = intOf(def->anim);
    if (action <= -2)
        warning("illegal anim number");
    else if (action >= 0)
        changeAnim(action, false);
    const int power = intOf(def->powerAdd);
    if (leader)
        leader->addPower(power);
    return true;
}

int MPlayer::executeState(const MState* state, const PlayerHierarchy& hierarchy)
{
    const bool ownBefore = stateOwner.isOwn();
    const int result = executeStateController(state, hierarchy);
    // The AIs hear only of a state change that began and ended in the player's own states and
    // whose controller tested a command.
    if (!ownBefore || !stateOwner.isOwn() || !(result & 4) || commandsTested[0] == -1)
        return result;
    MGroupedMap<MAITable>* tables = (stateType == MStateDef::TypeAir ? aiHints.air : aiHints.ground).get();
    const bool attackEntry = moveType == 1 && tables && tables->find(0, stateNo) >= 0;
    beginAIRecording(tables);
    registerToAIs(0, attackEntry ? int(stateNo) : 0, tables);
    return result;
}

// The command triggers of a controller note what they tested: a state entered through a
// command is one the AI learns and the other AIs hear of.
int* MTriggerReadings::commandsTested(MPlayer& player)
{
    // This is the storage that executeState reads, so what a trigger writes here counts without
    // further copying.
    return player.commandsTested;
}

} // namespace Engine
