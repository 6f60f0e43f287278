#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

class MExecContextInfo;

// The type a caller asks of an expression; enforced only on a program that is one literal.
enum ExpressionType : int { ExpressionAny = 0, ExpressionInt = 1, ExpressionFloat = 2 };

// Compiles one expression into the arrays (at most capacity tokens); the number of tokens,
// 0 on failure (every trigger already compiled released). Stops at the end, at "," or at an
// unmatched ")" or "]", whose position end receives.
int parseExpression(MExecContextInfo* info, const char* text, MInstructionValue* values, unsigned char* kinds,
                    int capacity, const char** end, ExpressionType type);

// Compiles into the destination; 1 on success, 0 on failure (nothing stored). A null text
// succeeds and leaves the destination as it was.
int parseExpressionScope(MExecContextInfo* info, const char* text, MInstructionScope& destination,
                         const char** end = nullptr, ExpressionType type = ExpressionAny);

// The expression type of a format letter: n any, i int, f float; any other letter is a
// critical error naming what the format was for.
ExpressionType expressionTypeOfLetter(char letter, const char* what);

// Comma-separated expressions, one format letter each ('n' any, 'i' int, 'f' float),
// optionally ":" and the character that must follow the last; then one scope pointer per
// letter (null to drop a value). The number of expressions accepted.
int parseExpressionScopes(MExecContextInfo* info, const char* text, const char* format, const char** end, ...);

void cloneInstructionScope(MInstructionScope& destination, const MInstructionScope& source);
// Gives a trigger token its own deep copy of the record.
void fixTriggerCopy(unsigned char kind, MInstructionValue& cell);
// Rewrites the program to yield half of, or factor times, its old value.
void divideScopeBy2(MInstructionScope& scope);
void multiplyScopeByReal(MInstructionScope& scope, float factor);

} // namespace Engine
