// The triggers that read one player: its state, get-hit values, positions, animation,
// variables, counts and contacts.
#include "engine/gameplay/player/mtriggerevaluation.h"

#include "engine/flow/mgamesystem.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/animation/manimation.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/background/mbg.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/states/hitattributes.h"
#include "engine/states/triggertables.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

constexpr int TrainingMode = 3;
constexpr int MoveTypeAttack = 1;
constexpr int StateBits = AttrStand | AttrCrouch | AttrAir;

// An int the trigger reads from T, or from T's nearest enemy.
struct PlayerRead
{
    int id;
    bool enemy;
    int (*read)(const MPlayer& player);
};

const MAnimation* currentAction(const MPlayer& p)
{
    return p.animState ? p.animState->currentAction() : nullptr;
}

int aiLevel(const MPlayer& p)
{
    const bool switchedOff = g_system && g_system->matchMode == TrainingMode && p.ai.dummyControl == 0;
    return p.ai.controlled && !switchedOff ? p.ai.difficulty : 0;
}

// The ticks since the last attack contact, plus 1, when its kind is among the kinds.
int moveContact(const MPlayer& p, int kinds)
{
    return p.moveContact & kinds ? p.moveContactTime + 1 : 0;
}

constexpr PlayerRead s_reads[] = {
    {TrigTime, false, [](const MPlayer& p) { return int(p.stateTime); }},
    {1, false,
     [](const MPlayer& p) {
         const MAnimation* action = currentAction(p);
         return action ? p.animState->time - action->duration : 0;
     }},
    {3, false, [](const MPlayer& p) { return currentAction(p) ? int(p.animState->actionNo) : -1; }},
    {10, true, [](const MPlayer& p) { return int(p.life); }},
    {15, false, [](const MPlayer& p) { return int(p.life); }},
    {16, false, [](const MPlayer& p) { return int(p.lifeMax); }},
    {17, false, [](const MPlayer& p) { return int(*p.powerOwner); }},
    {18, false, [](const MPlayer& p) { return int(*p.powerMaxOwner); }},
    {19, false, [](const MPlayer& p) { return int(p.alive); }},
    {25, false, aiLevel},
    {30, false, [](const MPlayer& p) { return int(p.hitCounters[1]); }},
    {31, false, [](const MPlayer& p) { return int(p.hitCounters[2]); }},
    {32, false, [](const MPlayer& p) { return moveContact(p, 2); }},
    {33, false, [](const MPlayer& p) { return moveContact(p, 1); }},
    {34, false, [](const MPlayer& p) { return moveContact(p, 1 | 2); }},
    {35, false, [](const MPlayer& p) { return moveContact(p, 4); }},
    {40, false, [](const MPlayer& p) { return int(p.stateNo); }},
    {41, false, [](const MPlayer& p) { return int(p.prevStateNo); }},
    {42, true, [](const MPlayer& p) { return int(p.stateNo); }},
    {47, false, [](const MPlayer& p) { return int(p.ctrl); }},
    {95, false, [](const MPlayer& p) { return p.numPartners(); }},
    {96, false, [](const MPlayer& p) { return p.numEnemies(); }},
    {99, false, [](const MPlayer& p) { return int(p.facing); }},
    {100, false, [](const MPlayer& p) { return int(p.fall); }},
    {101, false, [](const MPlayer& p) { return int(p.hitShakeTime <= 0); }},
    {102, false, [](const MPlayer& p) { return int(p.hitTime < 0); }},
    {104, false, [](const MPlayer& p) { return int(p.hitPauseTime); }},
    {105, false, [](const MPlayer& p) { return int(p.fallRecover != 0 && p.fallTime >= p.fallRecoverTime); }},
    {107, false, [](const MPlayer& p) { return p.palNo + 1; }},
    {120, false, [](const MPlayer& p) { return int(p.team); }},
    {TrigNumTarget, false, [](const MPlayer& p) { return p.numTargets(-1); }},
    {TrigIsHelper, false, [](const MPlayer& p) { return int(p.isHelper); }},
    {TrigNumHelper, false, [](const MPlayer& p) { return p.numHelpers(0); }},
};

// The compared codes of StateType, P2StateType, MoveType and P2MoveType.
constexpr PlayerRead s_comparedReads[] = {
    {TrigStateType, false, [](const MPlayer& p) { return int(p.stateType); }},
    {TrigP2StateType, true, [](const MPlayer& p) { return int(p.stateType); }},
    {TrigMoveType, false, [](const MPlayer& p) { return int(p.moveType); }},
    {TrigP2MoveType, true, [](const MPlayer& p) { return int(p.moveType); }},
};

const PlayerRead* findRead(const PlayerRead* reads, int count, int id)
{
    for (int i = 0; i < count; ++i) {
        if (reads[i].id == id)
            return &reads[i];
    }
    return nullptr;
}

// Every trigger passes here first: the reads by id, looked up at once.
const PlayerRead* findPlayerRead(int id)
{
    constexpr int Ids = 256;
    static const std::array<const PlayerRead*, Ids> byId = [] {
        std::array<const PlayerRead*, Ids> table{};
        for (const PlayerRead& read : s_reads)
            table[std::size_t(read.id)] = &read;
        return table;
    }();
    return id >= 0 && id < Ids ? byId[std::size_t(id)] : nullptr;
}


// T's value, or P2's for the reads of the enemy; bottom without the player. A compared read
// gives the comparison of the value instead.
inline __attribute__((always_inline)) MTriggerArgument readValue(const PlayerRead& read, const MPlayer* target,
                                                                 const MTrigger* compared)
{
    const MPlayer* player = read.enemy && target ? target->nearestEnemy(0) : target;
    if (!player)
        return MTriggerArgument::bottom();
    return MTriggerArgument::ofInt(compared ? (compared->compare(read.read(*player)) ? 1 : 0) : read.read(*player));
}

void pushRead(const PlayerRead& read, const MPlayer* target, const MTrigger* compared)
{
    readValue(read, target, compared).push();
}

// Command's comparison; a true "=" also records the command in the target's list of the
// commands tested.
MTriggerArgument commandValue(const MTrigger& trigger, MPlayer& target)
{
    const int number = trigger.operand;
    const bool active = number >= 0 && number < MPlayer::CommandCount && target.commandActive[number];
    const bool result = trigger.compare(active ? number : -1);
    int* tested = result && trigger.comparison == CmpEqual ? MTriggerReadings::commandsTested(target) : nullptr;
    int* end = tested ? std::find(tested, tested + 9, -1) : nullptr;
    if (end && end != tested + 9) {
        end[0] = number;
        end[1] = -1;
    }
    return MTriggerArgument::ofInt(result ? 1 : 0);
}

// AnimElem and AnimElemTime: the animation's time since the element's start tick, or its
// comparison; bottom without the element.
MTriggerArgument animationElementTime(const MPlayer* target, int index, const MTrigger* compared)
{
    const MAnimation* action = target ? currentAction(*target) : nullptr;
    const MAnimElement* element = action && index >= 0 ? action->element(index) : nullptr;
    if (!element)
        return MTriggerArgument::bottom();
    const int time = target->animState->time - element->startTime;
    return MTriggerArgument::ofInt(compared ? (compared->compare(time) ? 1 : 0) : time);
}

// A variable whose index is in range.
MTriggerArgument variableValue(const MPlayer& p, int count, bool floats, int index)
{
    if (count == MPlayer::SysVarCount)
        return floats ? MTriggerArgument::ofFloat(p.sysFVar[index]) : MTriggerArgument::ofInt(p.sysVar[index]);
    return floats ? MTriggerArgument::ofFloat(p.fvar[index]) : MTriggerArgument::ofInt(p.var[index]);
}

float component(const MVector3D& v, int axis)
{
    return float(axis == 0 ? v.x : axis == 1 ? v.y : v.z);
}

// The velocity in game space, x toward the player's front.
float velocityOf(const MPlayer& p, int axis)
{
    return component(p.vel, axis) * (axis == 0 ? float(p.facing) : 1.0f);
}

// The animations AnimExist (the animation state's) or SelfAnimExist (the character's own) looks in.
MAnimations* animationsOf(const MPlayer& p, bool own)
{
    if (own)
        return p.charData ? p.charData->animations.get() : nullptr;
    return p.animState ? p.animState->animations : nullptr;
}

// A constant of the target, kept in four-byte slots in the order of the constant table; a
// length is converted by convert, and is bottom where that fails.
template <typename Convert>
MTriggerArgument constantValue(const MPlayer& target, int index, Convert convert)
{
    MInstructionValue value;
    std::memcpy(&value, reinterpret_cast<const char*>(&target.constants) + 4 * index, 4);
    const MNamedValue& row = constant(index);
    const bool isFloat = row.resultType == MInstructionScope::Float;
    if (!row.scaled)
        return isFloat ? MTriggerArgument::ofFloat(value.f) : MTriggerArgument::ofInt(value.i);
    float length = float((isFloat ? double(value.f) : double(value.i)) * target.localScale());
    if (!convert(length))
        return MTriggerArgument::bottom();
    return isFloat ? MTriggerArgument::ofFloat(length) : MTriggerArgument::ofInt(int(std::floor(length + 0.5f)));
}

MPlayer& self(void* player)
{
    return *static_cast<MPlayer*>(player);
}

// A length of the evaluating player's own in its local units.
bool toLocal(const MPlayer& p, float& length)
{
    length = p.screenToLocal(length);
    return true;
}

template <std::size_t I>
MTriggerArgument readOwn(const MTrigger&, void* player, const MTriggerArgument*)
{
    constexpr PlayerRead read = s_reads[I];
    return readValue(read, &self(player), nullptr);
}

template <std::size_t I>
MTriggerArgument readOwnCompared(const MTrigger& trigger, void* player, const MTriggerArgument*)
{
    constexpr PlayerRead read = s_comparedReads[I];
    return readValue(read, &self(player), &trigger);
}

int gameTime(const MGameSystem& game) { return game.gameTick; }
int roundState(const MGameSystem& game) { return game.roundState; }

// A game counter as gameValues gives it to a trigger without a redirection.
template <int (*Counter)(const MGameSystem&)>
MTriggerArgument readGameCounter(const MTrigger&, void*, const MTriggerArgument*)
{
    return g_system ? MTriggerArgument::ofInt(Counter(*g_system)) : MTriggerArgument::bottom();
}

template <std::size_t... I>
void setOwnReads(std::array<TriggerRead, TriggerIdCount>& reads, std::index_sequence<I...>)
{
    ((reads[std::size_t(s_reads[I].id)] = readOwn<I>), ...);
}

template <std::size_t... I>
void setOwnComparedReads(std::array<TriggerRead, TriggerIdCount>& reads, std::index_sequence<I...>)
{
    ((reads[std::size_t(s_comparedReads[I].id)] = readOwnCompared<I>), ...);
}

MTriggerArgument readCommand(const MTrigger& trigger, void* player, const MTriggerArgument*)
{
    return commandValue(trigger, self(player));
}

MTriggerArgument readAnimationElement(const MTrigger& trigger, void* player, const MTriggerArgument*)
{
    return animationElementTime(&self(player), trigger.selector, &trigger);
}

// Var and FVar with an int index in range; the handler warns about any other.
MTriggerArgument readVariable(const MTrigger& trigger, void* player, const MTriggerArgument* arguments)
{
    const bool floats = trigger.id == TrigFVar;
    const int index = arguments[0].value.i;
    if (arguments[0].result != MInstructionScope::Int || index < 0
        || index >= (floats ? MPlayer::FVarCount : MPlayer::VarCount))
        return MTriggerArgument::none();
    return variableValue(self(player), floats ? MPlayer::FVarCount : MPlayer::VarCount, floats, index);
}

MTriggerArgument readVelocity(const MTrigger& trigger, void* player, const MTriggerArgument*)
{
    float velocity = velocityOf(self(player), trigger.operand);
    toLocal(self(player), velocity);
    return MTriggerArgument::ofFloat(velocity);
}

MTriggerArgument readConstant(const MTrigger& trigger, void* player, const MTriggerArgument*)
{
    const MPlayer& p = self(player);
    return constantValue(p, trigger.operand, [&p](float& length) { return toLocal(p, length); });
}

// SelfAnimExist with an int argument; the handler warns about a float.
MTriggerArgument readOwnAnimationExists(const MTrigger&, void* player, const MTriggerArgument* arguments)
{
    if (arguments[0].result != MInstructionScope::Int)
        return MTriggerArgument::none();
    MAnimations* set = animationsOf(self(player), true);
    return MTriggerArgument::ofInt(set && set->action(arguments[0].value.i) ? 1 : 0);
}

const PlayerRead* findComparedRead(int id)
{
    return findRead(s_comparedReads, int(sizeof s_comparedReads / sizeof s_comparedReads[0]), id);
}

} // namespace

bool MTriggerEvaluation::playerValue()
{
    const PlayerRead* read = findPlayerRead(m_trigger.id);
    if (!read)
        return false;
    pushRead(*read, m_target, nullptr);
    return true;
}

void MTriggerEvaluation::readOwnPlayer(const MTrigger& trigger, const Context& context, const MLineInfo* line)
{
    if (trigger.redirection != RedirNone || !context.player)
        evaluateIn<&MTriggerEvaluation::playerValue>(trigger, context, line);
    else
        pushRead(*findPlayerRead(trigger.id), static_cast<const MPlayer*>(context.object), nullptr);
}

void MTriggerEvaluation::readOwnState(const MTrigger& trigger, const Context& context, const MLineInfo* line)
{
    if (trigger.redirection != RedirNone || !context.player)
        evaluateIn<&MTriggerEvaluation::playerState>(trigger, context, line);
    else
        pushRead(*findComparedRead(trigger.id), static_cast<const MPlayer*>(context.object), &trigger);
}

const TriggerRead* MTriggerEvaluation::reads()
{
    static const std::array<TriggerRead, TriggerIdCount> table = [] {
        std::array<TriggerRead, TriggerIdCount> reads{};
        setOwnReads(reads, std::make_index_sequence<sizeof s_reads / sizeof s_reads[0]>());
        setOwnComparedReads(reads, std::make_index_sequence<sizeof s_comparedReads / sizeof s_comparedReads[0]>());
        reads[TrigCommand] = readCommand;
        reads[TrigAnimElem] = readAnimationElement;
        reads[TrigVar] = readVariable;
        reads[TrigFVar] = readVariable;
        reads[6] = readVelocity;
        reads[TrigConst] = readConstant;
        reads[333] = readOwnAnimationExists;
        reads[113] = readGameCounter<gameTime>;
        reads[115] = readGameCounter<roundState>;
        return reads;
    }();
    return table.data();
}

// The plain reads: a field or a count of the player, whatever the trigger.
const bool* MTriggerEvaluation::repeatableReads()
{
    static const std::array<bool, TriggerIdCount> table = [] {
        std::array<bool, TriggerIdCount> repeatable{};
        for (const PlayerRead& read : s_reads)
            repeatable[std::size_t(read.id)] = true;
        return repeatable;
    }();
    return table.data();
}

const TriggerRead* MTriggerEvaluation::targetReads()
{
    static const std::array<TriggerRead, TriggerIdCount> table = [] {
        std::array<TriggerRead, TriggerIdCount> reads{};
        setOwnReads(reads, std::make_index_sequence<sizeof s_reads / sizeof s_reads[0]>());
        setOwnComparedReads(reads, std::make_index_sequence<sizeof s_comparedReads / sizeof s_comparedReads[0]>());
        setNameReads(reads);
        return reads;
    }();
    return table.data();
}

void MTriggerEvaluation::presetOwnPlayerReads(std::array<TriggerHandler, TriggerIdCount>& handlers)
{
    for (const PlayerRead& read : s_reads)
        handlers[std::size_t(read.id)] = readOwnPlayer;
    for (const PlayerRead& read : s_comparedReads)
        handlers[std::size_t(read.id)] = readOwnState;
}

bool MTriggerEvaluation::playerState()
{
    const int id = m_trigger.id;
    if (const PlayerRead* read = findComparedRead(id)) {
        pushRead(*read, m_target, &m_trigger);
        return true;
    }
    if (id != TrigTimeMod && id != TrigHitDefAttr && id != TrigCommand)
        return false;
    const MPlayer* player = m_target;
    int attribute = 0;
    if (!player)
        pushBottom();
    else if (id == TrigTimeMod)
        pushCompared(player->stateTime % m_trigger.selector);
    else if (id == TrigCommand)
        pushCommand();
    else if (!MTriggerReadings::hitDefAttribute(*player, attribute))
        pushBottom();
    else {
        const int shared = attribute & m_trigger.operand;
        const bool matched = player->moveType == MoveTypeAttack && (shared & StateBits) && (shared & ~StateBits);
        pushBool(m_trigger.comparison == CmpNotEqual ? !matched : matched);
    }
    return true;
}

void MTriggerEvaluation::pushCommand()
{
    commandValue(m_trigger, *m_target).push();
}

bool MTriggerEvaluation::hitValue()
{
    const int id = m_trigger.id;
    if (id != 103 && id != TrigGetHitVar && id != TrigConst)
        return false;
    if (!m_target)
        pushBottom();
    else if (id == TrigGetHitVar)
        pushHitVar();
    else if (id == TrigConst)
        pushConstant();
    else
        pushFloat(m_trigger.operand == 0 ? m_target->hitVel[0] * m_target->facing
                  : m_trigger.operand == 1 ? m_target->hitVel[1]
                                           : 0.0f);
    return true;
}

void MTriggerEvaluation::pushHitVar()
{
    MInstructionValue value;
    MInstructionScope::Result type = MInstructionScope::None;
    bool spatial = false;
    if (!m_target->getHitVar(MHitVar(m_trigger.operand), value, type, spatial)) {
        warnArgument("Illegal gethitvar - programmer's fault");
        pushBottom();
        return;
    }
    const bool isFloat = type == MInstructionScope::Float;
    float length = isFloat ? value.f : float(value.i);
    if (spatial && !convert(length)) {
        pushBottom();
        return;
    }
    if (isFloat)
        pushFloat(spatial ? length : value.f);
    else
        pushInt(spatial ? int(length) : value.i);
}

void MTriggerEvaluation::pushConstant()
{
    constantValue(*m_target, m_trigger.operand, [this](float& length) { return convert(length); }).push();
}

bool MTriggerEvaluation::playerSpace()
{
    switch (m_trigger.id) {
    case TrigPos:
        pushPosition();
        return true;
    case 5:
        pushScreenPosition();
        return true;
    case 6:
        pushVelocity();
        return true;
    case 8:
    case 9:
        pushDistance(m_target ? m_target->nearestEnemy(0) : nullptr);
        return true;
    case 203:
    case 204:
        pushDistance(!m_target ? nullptr : m_trigger.id == 203 ? parentOf(*m_target) : m_target->root);
        return true;
    case 11:
    case 12: {
        float distance = 0;
        const bool front = m_trigger.id == 11;
        if (m_target && MTriggerReadings::edgeDistance(*m_target, m_trigger.selector == 1, front, distance))
            pushFloat(m_target->screenToLocal(distance));
        else
            pushBottom();
        return true;
    }
    case 355:
        pushBackgroundDistance();
        return true;
    default:
        return false;
    }
}

void MTriggerEvaluation::pushPosition()
{
    const int axis = m_trigger.operand;
    if (m_element) {
        pushFloat(axis == 0 ? float(m_element->positionX) : axis == 1 ? float(m_element->positionY) : 0.0f);
        return;
    }
    float origin = 0;
    float offset = 0;
    if (!m_target || (axis == 0 && !MTriggerReadings::cameraOriginX(origin))
        || (axis == 1 && !m_self && !MTriggerReadings::stageVerticalOffset(offset))) {
        pushBottom();
        return;
    }
    pushConverted(component(m_target->pos, axis) - (axis == 0 ? origin : -offset));
}

void MTriggerEvaluation::pushVelocity()
{
    const int axis = m_trigger.operand;
    if (m_element) {
        const float x = m_element->velocity.x + m_element->ctrlVelocity.x;
        const float y = m_element->velocity.y + m_element->ctrlVelocity.y;
        pushFloat(axis == 0 ? x : axis == 1 ? y : 0.0f);
    } else if (m_target) {
        pushConverted(velocityOf(*m_target, axis));
    } else {
        pushBottom();
    }
}

void MTriggerEvaluation::pushScreenPosition()
{
    MPointF position;
    if (m_element)
        position = m_element->screenPos;
    else if (!m_target || !MTriggerReadings::screenPosition(*m_target, position)) {
        pushBottom();
        return;
    }
    pushConverted(m_trigger.operand == 0 ? position.x : position.y);
}

// P2Dist, P2BodyDist, ParentDist and RootDist: from T to the other player.
void MTriggerEvaluation::pushDistance(const MPlayer* other)
{
    if (!m_target || !other) {
        pushBottom();
        return;
    }
    const int axis = m_trigger.operand;
    float distance = component(other->pos, axis) - component(m_target->pos, axis);
    if (axis == 0)
        distance = m_trigger.id == 9 ? float(m_target->distance(other)) : distance * m_target->facing;
    if (m_trigger.id >= 203)
        pushFloat(m_target->screenToLocal(distance));
    else
        pushConverted(distance);
}

void MTriggerEvaluation::pushBackgroundDistance()
{
    int id = 0;
    const MBG* element = intArgument(0, id) ? MTriggerReadings::backgroundElement(id) : nullptr;
    if (!m_target || !element) {
        pushBottom();
        return;
    }
    const bool x = m_trigger.operand == 0;
    const float position = x ? element->positionX * element->scale.x : element->positionY * element->scale.y;
    const float distance = position - component(m_target->pos, x ? 0 : 1);
    pushConverted(x ? distance * m_target->facing : distance);
}

bool MTriggerEvaluation::animation()
{
    const int id = m_trigger.id;
    int n = 0;
    switch (id) {
    case TrigAnimElem:
        pushAnimationElementTime(m_trigger.selector, true);
        return true;
    case 331:
        intArgument(0, n);
        pushAnimationElementTime(n - 1, false);
        return true;
    case 332:
    case 333: {
        intArgument(0, n);
        MAnimations* set = m_target ? animationsOf(*m_target, id == 333) : MTriggerReadings::stageAnimations();
        if (set || m_target)
            pushBool(set && set->action(n));
        else
            pushBottom();
        return true;
    }
    case 348: {
        intArgument(0, n);
        const MAnimationState* state = m_element ? m_element->animState.get()
            : m_target                           ? m_target->animState.get()
                                                 : nullptr;
        const int element = state ? state->elementAtTime(n) : -1;
        if (element == -1)
            pushBottom();
        else
            pushInt(element);
        return true;
    }
    default:
        return false;
    }
}

// AnimElem and AnimElemTime: the animation's time since the element's start tick.
void MTriggerEvaluation::pushAnimationElementTime(int index, bool compared)
{
    animationElementTime(m_target, index, compared ? &m_trigger : nullptr).push();
}

bool MTriggerEvaluation::registers()
{
    switch (m_trigger.id) {
    case TrigVar:
        pushVariable(MPlayer::VarCount, false, "var index out of range");
        return true;
    case TrigFVar:
        pushVariable(MPlayer::FVarCount, true, "fvar index out of range");
        return true;
    case 345:
        pushVariable(MPlayer::SysVarCount, false, "sysvar index out of range");
        return true;
    case 346:
        pushVariable(MPlayer::SysVarCount, true, "sysfvar index out of range");
        return true;
    case TrigStageVar:
    case TrigStageFVar:
        pushGameVariable(true, m_trigger.id == TrigStageFVar);
        return true;
    case TrigGameVar:
    case TrigGameFVar:
        pushGameVariable(false, m_trigger.id == TrigGameFVar);
        return true;
    default:
        return false;
    }
}

void MTriggerEvaluation::pushVariable(int count, bool floats, const char* warning)
{
    int index = 0;
    intArgument(0, index);
    if (!m_target) {
        pushBottom();
    } else if (index < 0 || index >= count) {
        warnArgument(warning);
        pushBottom();
    } else {
        variableValue(*m_target, count, floats, index).push();
    }
}

void MTriggerEvaluation::pushGameVariable(bool stage, bool floats)
{
    int index = 0;
    intArgument(0, index);
    int count = 0;
    if (g_system)
        count = stage ? (floats ? 40 : 60) : (floats ? g_system->gameFVarCount : g_system->gameVarCount);
    if (index < 0 || index >= count) {
        warnContext(floats ? "fvar index out of range" : "var index out of range");
        pushBottom();
    } else if (stage) {
        if (floats)
            pushFloat(g_system->stageFVars[index]);
        else
            pushInt(g_system->stageVars[index]);
    } else if (floats) {
        pushFloat(g_system->gameFVars[index]);
    } else {
        pushInt(g_system->gameVars[index]);
    }
}

bool MTriggerEvaluation::counts()
{
    const int id = m_trigger.id;
    int n = 0;
    int count = 0;
    switch (id) {
    case 97:
        if (m_element)
            pushInt(m_element->id);
        else if (m_target)
            pushInt(m_target->id);
        else
            pushBottom();
        return true;
    case 334:
        intArgument(0, n);
        pushBool(g_system && g_system->findPlayerByID(n) >= 0);
        return true;
    case TrigIsHelperId:
    case TrigNumHelperId:
        intArgument(0, n);
        if (!m_target)
            pushBottom();
        else if (id == TrigIsHelperId)
            pushBool(m_target->isHelper && m_target->helperId == n);
        else
            pushInt(m_target->numHelpers(n));
        return true;
    case TrigNumTargetId:
        intArgument(0, n);
        if (n <= -2)
            warnArgument("illegal target ID for numtarget");
        if (m_target)
            pushInt(m_target->numTargets(n <= -2 ? -1 : n));
        else
            pushBottom();
        return true;
    case TrigNumExplod:
    case TrigNumExplodId:
        if (id == TrigNumExplodId)
            intArgument(0, n);
        else
            n = -1;
        if (n <= -2) {
            warnArgument("illegal explod ID for numexplod");
            n = -1;
        }
        if (m_target && MTriggerReadings::explodCount(*m_target, n, count))
            pushInt(count);
        else
            pushBottom();
        return true;
    case 60:
    case 340:
        if (id == 340)
            intArgument(0, n);
        if (n < 0) {
            warnArgument("Negative projectile ID specified.");
            n = 0;
        }
        if (m_target && MTriggerReadings::projectileCount(*m_target, n, count))
            pushInt(count);
        else
            pushBottom();
        return true;
    default:
        return false;
    }
}

bool MTriggerEvaluation::contacts()
{
    const int id = m_trigger.id;
    bool inside = false;
    int value = 0;
    switch (id) {
    case TrigProjHit:
    case TrigProjGuarded:
    case TrigProjContact:
        pushProjectileContact();
        return true;
    case 337:
        pushProjectileTime(2);
        return true;
    case 338:
        pushProjectileTime(1);
        return true;
    case 339:
        pushProjectileTime(1 | 2);
        return true;
    case 347:
        pushProjectileTime(4);
        return true;
    case 36:
        if (m_target && MTriggerReadings::inGuardDistance(*m_target, inside))
            pushBool(inside);
        else
            pushBottom();
        return true;
    case 117:
    case 205:
        if (m_target && (id == 117 ? MTriggerReadings::roundsExisted(*m_target, value)
                                   : MTriggerReadings::standby(*m_target, value)))
            pushInt(value);
        else
            pushBottom();
        return true;
    default:
        return false;
    }
}

namespace {

// Contact kinds as bits: guarded 1, hit 2, cancelled 4.
int contactBit(int kind)
{
    return kind == 3 ? 4 : kind;
}

} // namespace

void MTriggerEvaluation::pushProjectileContact()
{
    int kind = 0;
    int projectileId = 0;
    int ticks = 0;
    if (!m_target || !MTriggerReadings::projectileContact(*m_target, kind, projectileId, ticks)) {
        pushBottom();
        return;
    }
    const int kinds = m_trigger.id == TrigProjHit ? 2 : m_trigger.id == TrigProjGuarded ? 1 : 1 | 2;
    const int wanted = m_trigger.selector;
    const bool written = m_trigger.contactValue != 0;
    if ((contactBit(kind) & kinds) && (wanted == 0 || projectileId == wanted))
        pushBool(m_trigger.compare(ticks) == written);
    else
        pushBool(!written);
}

void MTriggerEvaluation::pushProjectileTime(int kinds)
{
    int wanted = 0;
    intArgument(0, wanted);
    if (wanted < 0) {
        warnArgument("Negative projectile ID specified.");
        wanted = 0;
    }
    int kind = 0;
    int projectileId = 0;
    int ticks = 0;
    if (!m_target || !MTriggerReadings::projectileContact(*m_target, kind, projectileId, ticks))
        pushBottom();
    else if ((contactBit(kind) & kinds) && (wanted == 0 || projectileId == wanted))
        pushInt(ticks);
    else
        pushInt(-1);
}

} // namespace Engine
