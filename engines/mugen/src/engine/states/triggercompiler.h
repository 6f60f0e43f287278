#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

class MExecContextInfo;
class MTrigger;

// Reads one trigger reference at text: its argument tokens, then the trigger token, into the
// arrays (room for freeTokens). The number of tokens written, 0 on failure.
int parseTrigger(MExecContextInfo* info, const char* text, MInstructionValue* values, unsigned char* kinds,
                 int freeTokens, const char** end);

// Comma-separated argument expressions compiled one after the other into the arrays; the
// number of arguments compiled, tokenCount receives the tokens written.
int parseArguments(MExecContextInfo* info, const char* text, const char* format, const char** end,
                   unsigned char* kinds, MInstructionValue* values, int* tokenCount, int capacity);

// A parenthesised name argument, lower-cased into buffer (256 bytes); its length, 0 on failure.
int parseConstArg(const char* text, const char* triggerName, int nameLength, char* buffer, const char** end);

// The comparison written after a trigger into the record; false when none was read.
bool parseTriggerConstOp(const char* text, MTrigger& trigger, const char** end);

} // namespace Engine
