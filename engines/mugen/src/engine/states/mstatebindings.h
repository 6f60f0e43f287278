#pragma once

#include "engine/states/minstructionscope.h"

#include <cstdarg>

namespace Engine {

struct MTriggerArgument;

// Computes one trigger: pops its argument values and pushes exactly one value.
using TriggerHandler = void (*)(const MTrigger& trigger, const MInstructionScope::ExecContext& context,
                                const MLineInfo* line);
// Computes a trigger without a redirection on the evaluating player, from its argument
// values, and returns its value; a result of none leaves it to the trigger's handler (a
// warning to give, a record to look for). A read of a trigger without arguments always gives
// a value, so that a condition's read needs no way back to the handler.
using TriggerRead = MTriggerArgument (*)(const MTrigger& trigger, void* player,
                                         const MTriggerArgument* arguments);
// Computes a trigger with a player redirection and no arguments on the player it names, its
// warnings included, and returns its value; a result of none, for a trigger it does not
// read, leaves the trigger (redirection and all) to its handler.
using RedirectedRead = MTriggerArgument (*)(const MTrigger& trigger, const MInstructionScope::ExecContext& context,
                                            const MLineInfo* line);
// Above every id of the trigger catalogue.
constexpr int TriggerIdCount = 512;

// What the state language takes from the player records and the game block. Their owners
// fill the members when they start; a null member means that side is not there (no game
// block: errors go to the standard error stream, no player quantities are known).
struct MStateBindings
{
    // The game error log, one finished message.
    void (*error)(const char* text) = nullptr;
    int (*gameTick)() = nullptr;
    // The game type of the configuration (0 to 3), where the game keeps it: every trigger
    // reads it.
    const int* gameType = nullptr;
    // The player's name, id and current state for the reports.
    void (*describePlayer)(const void* player, const char** name, int* id, int* stateNo) = nullptr;
    // The background controller's name for the reports.
    const char* (*bgControllerName)(const void* controller) = nullptr;
    // The handlers of the catalogue triggers that read the player or the game block, by
    // trigger id: TriggerIdCount of them.
    const TriggerHandler* gameTriggers = nullptr;
    // The reads of the common triggers of the evaluating player by trigger id, TriggerIdCount
    // of them, null for the others; each gives what the id's handler would push.
    const TriggerRead* playerReads = nullptr;
    // By trigger id, TriggerIdCount of them: true where the player's read changes nothing and
    // gives a value of the player alone, not of its trigger, so that reading it again within
    // one evaluation gives the same value.
    const bool* repeatableReads = nullptr;
    RedirectedRead redirectedRead = nullptr;
    // Stores an assigned value (operator 20 to 25) whose index is in range.
    void (*assignVariable)(const MInstructionScope::ExecContext& context, int op, int index,
                           MInstructionValue value) = nullptr;
    // The number of the game's integer and float variables.
    int (*gameVariableCount)(bool floats) = nullptr;

    // Game values the loaders read.
    bool lineInformation = true;
    unsigned forcedExplodVersion = 0;
    double gameCoordinateWidth = 320.0;
    float attackLifeToPowerMul = 0.7f;
    float getHitLifeToPowerMul = 0.6f;
};

extern MStateBindings g_stateBindings;

// Formats into the game error log (at most 8095 characters); the first such message since
// clearStateFault() becomes the fault.
void stateError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into the game error log a message that fails nothing (a version notice).
void stateNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What made a state file fail, for the loader's one-line report.
struct MStateFault
{
    // The first failure message, on one line.
    char message[512];
    // The [State] or [Statedef] header of the section that failed.
    char where[256];
    // Whether the character's version decided the failure.
    bool versionDecided;
};

extern MStateFault g_stateFault;

void clearStateFault();
// Names the section that failed, unless an inner one is named already.
void stateFaultIn(const char* header);
// Marks the failure as one that another character version would not have.
void stateVersionFault();

} // namespace Engine
