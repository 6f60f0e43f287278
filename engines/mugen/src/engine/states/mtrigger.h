#pragma once

#include "engine/states/minstructionscope.h"
#include "engine/states/mstack.h"
#include "engine/states/mstatebindings.h"

#include <cmath>
#include <cstdint>

namespace Engine {

// Trigger ids of the catalogue that the compiler and evaluator name.
enum TriggerId : int {
    TrigTime = 0,
    TrigAnimElem = 2,
    TrigPos = 4,
    TrigTimeMod = 7,
    TrigCommand = 20,
    TrigStateType = 43,
    TrigP2StateType = 44,
    TrigMoveType = 45,
    TrigP2MoveType = 46,
    TrigHitDefAttr = 48,
    TrigProjHit = 62,
    TrigProjGuarded = 63,
    TrigProjContact = 64,
    TrigName = 90,
    TrigAuthorName = 94,
    TrigWin = 109,
    TrigLose = 110,
    TrigTeamMode = 121,
    TrigNumExplod = 150,
    TrigNumTarget = 160,
    TrigGetHitVar = 180,
    TrigConst = 181,
    TrigStageInfo = 182,
    TrigIsHelper = 201,
    TrigNumHelper = 202,
    TrigPi = 300,
    TrigE = 301,
    TrigIfElse = 305,
    TrigLog = 310,
    TrigSin = 320,
    TrigCos = 321,
    TrigTan = 322,
    TrigAsin = 323,
    TrigAcos = 324,
    TrigAtan = 325,
    TrigExp = 326,
    TrigLn = 327,
    TrigAbs = 328,
    TrigFloor = 329,
    TrigCeil = 330,
    TrigIsHelperId = 335,
    TrigNumHelperId = 336,
    TrigNumExplodId = 341,
    TrigNumTargetId = 342,
    TrigVar = 343,
    TrigFVar = 344,
    TrigConst240p = 350,
    TrigConst480p = 351,
    TrigConst720p = 352,
    TrigStageVar = 360,
    TrigStageFVar = 361,
    TrigGameVar = 362,
    TrigGameFVar = 363,
    TrigCond = 400
};

enum RedirectionKind : int {
    RedirNone = 0,
    RedirParent = 1,
    RedirRoot = 2,
    RedirHelper = 3,
    RedirTarget = 4,
    RedirPartner = 5,
    RedirEnemy = 6,
    RedirEnemyNear = 7,
    RedirPlayerId = 8,
    RedirBG = 9
};

enum TriggerComparison : int {
    CmpEqual = 0,
    CmpNotEqual = 1,
    CmpGreater = 2,
    CmpGreaterEqual = 3,
    CmpLess = 4,
    CmpLessEqual = 5,
    CmpClosed = 10,     // [a, b]
    CmpClosedOpen = 11, // [a, b)
    CmpOpenClosed = 12, // (a, b]
    CmpOpen = 13        // (a, b)
};

// One trigger reference of a compiled program, allocated zeroed and owned by its token.
class MTrigger
{
public:
    MInstructionScope redirectionArgument;
    int id;
    int redirection;
    int comparison;
    int resultType;
    int operand;
    int highOperand;
    int selector;
    int contactValue;
    float floatOperand;
    float floatHighOperand;
    // The text of a string trigger, or Cond's three sub-expressions.
    void* data;

    bool isStringTrigger() const { return (id >= TrigName && id <= TrigAuthorName) || id == TrigStageInfo; }
    // Among the ids that executePureTrigger may compute.
    bool isPure() const { return id >= TrigPi && (id <= TrigCeil || id == TrigCond); }
    const char* text() const { return static_cast<const char*>(data); }
    MInstructionScope* condScopes() const { return static_cast<MInstructionScope*>(data); }
    // Destroys what the record owns and frees it.
    void release();
    // A deep copy from the emulator allocator; ends the emulation when memory runs out.
    MTrigger* clone() const;
    // The number of argument values the trigger pops.
    static int argumentCount(int id)
    {
        if (id < TrigIfElse || id == TrigCond)
            return 0;
        return id == TrigIfElse ? 3 : id == TrigLog ? 2 : 1;
    }
    // Compares v with the operand by the record's comparison; in line, as every compared
    // read ends in it.
    bool compare(int v) const;
};

inline bool MTrigger::compare(int v) const
{
    switch (comparison) {
    case CmpEqual:
        return v == operand;
    case CmpNotEqual:
        return v != operand;
    case CmpGreater:
        return v > operand;
    case CmpGreaterEqual:
        return v >= operand;
    case CmpLess:
        return v < operand;
    case CmpLessEqual:
        return v <= operand;
    case CmpClosed:
        return operand <= v && v <= highOperand;
    case CmpClosedOpen:
        return operand <= v && v < highOperand;
    case CmpOpenClosed:
        return operand < v && v <= highOperand;
    case CmpOpen:
        return operand < v && v < highOperand;
    default:
        return false;
    }
}

[[noreturn]] void triggerArgumentsMissing();

// One value with its result: an argument of a trigger popped from the evaluation stack, or
// what a trigger, an operator or a program yields.
struct MTriggerArgument
{
    MInstructionValue value;
    MInstructionScope::Result result;
    bool isFloat() const { return result == MInstructionScope::Float; }
    bool isBottom() const { return result == MInstructionScope::Bottom; }
    float asFloat() const { return isFloat() ? value.f : float(value.i); }

    static MTriggerArgument ofInt(int v, MInstructionScope::Result result = MInstructionScope::Int)
    {
        MTriggerArgument argument;
        argument.value.raw = 0;
        argument.value.i = v;
        argument.result = result;
        return argument;
    }
    static MTriggerArgument ofBool(bool v) { return ofInt(v ? 1 : 0); }
    static MTriggerArgument ofFloat(float v)
    {
        MTriggerArgument argument;
        argument.value.raw = 0;
        argument.value.f = v;
        argument.result = MInstructionScope::Float;
        return argument;
    }
    static MTriggerArgument bottom() { return ofInt(0, MInstructionScope::Bottom); }
    // No value: a read that leaves the trigger to its handler.
    static MTriggerArgument none() { return ofInt(0, MInstructionScope::None); }
    void push() const { s_stack.push(value, result); }
};

// Pops count argument values, the last first; a stack holding fewer ends the emulation with
// "Fatal: Expression stack underflow.".
inline void popTriggerArguments(MTriggerArgument* arguments, int count)
{
    if (s_stack.depth() < count)
        triggerArgumentsMissing();
    for (int i = count - 1; i >= 0; --i)
        arguments[i].value = s_stack.pop(arguments[i].result);
}

// Computes a trigger that needs neither a player nor the game block (Pi, E, IfElse, Log,
// Cond and the functions) in the context given; false, touching nothing, for any other.
bool executePureTrigger(const MTrigger& trigger, const MInstructionScope::ExecContext& context, const MLineInfo* line);

// A one-argument function (Sin to Ceil) of its argument value, as executePureTrigger gives it.
MTriggerArgument functionValue(const MInstructionScope::ExecContext& context, int id, const MTriggerArgument& argument);

// Abs of its argument value, as functionValue gives it; inline, for the lines that compare it.
inline MTriggerArgument absoluteValue(const MTriggerArgument& argument)
{
    if (argument.result == MInstructionScope::Bottom)
        return MTriggerArgument::bottom();
    if (argument.isFloat())
        return MTriggerArgument::ofFloat(std::fabs(argument.value.f));
    return MTriggerArgument::ofInt(argument.value.i < 0 ? int(0u - std::uint32_t(argument.value.i)) : argument.value.i);
}

// Game type 1 computes no trigger, but every trigger still gives one value: bottom.
void computeNoTrigger(const MTrigger& trigger);
// "Missing trigger code", then the critical-error path.
[[noreturn]] void missingTrigger(int id);

// Resolves the redirection, computes the trigger and pushes exactly one value.
inline void executeTrigger(const MTrigger& trigger, const MInstructionScope::ExecContext& context,
                           const MLineInfo* line)
{
    if (g_stateBindings.gameType && *g_stateBindings.gameType == 1) {
        computeNoTrigger(trigger);
        return;
    }
    if (trigger.redirection == RedirNone && trigger.isPure() && executePureTrigger(trigger, context, line))
        return;
    const int id = trigger.id;
    if (!g_stateBindings.gameTriggers || id < 0 || id >= TriggerIdCount)
        missingTrigger(id);
    g_stateBindings.gameTriggers[id](trigger, context, line);
}

} // namespace Engine
