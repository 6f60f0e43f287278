#pragma once

#include "mugenglobal.h"

namespace Engine {

class MExpressionTree;
class MTrigger;
struct MLineInfo;

// One cell of a compiled program or of the value stack; the token kind or the result byte
// beside it tells which member holds.
union MInstructionValue {
    int i;
    float f;
    MTrigger* trigger;
    unsigned long long raw;
};
static_assert(sizeof(MInstructionValue) == 8, "one 8-byte cell");

enum TokenKind : unsigned char {
    TokenInt = 0,
    TokenFloat = 1,
    TokenSkip = 2,
    TokenOperator = 3,
    TokenTrigger = 4
};

// Operator ids of the compiled programs.
enum OperatorId : int {
    OpEqual = 1,
    OpNotEqual = 2,
    OpGreater = 3,
    OpLess = 4,
    OpGreaterEqual = 5,
    OpLessEqual = 6,
    OpIntervalOpen = 7,       // (a, b)
    OpIntervalOpenClosed = 8, // (a, b]
    OpIntervalClosedOpen = 9, // [a, b)
    OpIntervalClosed = 10,    // [a, b]
    OpAnd = 11,
    OpOr = 12,
    OpNot = 13,
    OpXor = 14,
    OpPower = 15,
    OpBitAnd = 16,
    OpBitOr = 17,
    OpBitXor = 18,
    OpNegate = 19,
    OpAssignVar = 20,
    OpAssignFVar = 21,
    OpAssignStageVar = 22,
    OpAssignStageFVar = 23,
    OpAssignGameVar = 24,
    OpAssignGameFVar = 25,
    OpBitNot = 26,
    OpAdd = 27,
    OpSubtract = 28,
    OpMultiply = 29,
    OpDivide = 30,
    OpModulo = 31,
    OpOpenParen = 32,
    OpCloseParen = 33,
    OpShiftLeft = 34,
    OpShiftRight = 35
};

// A compiled expression: a postfix program of tokens, or one literal or trigger stored
// without arrays (length -1), or nothing (length 0, evaluates to int 0). Plain data, copied
// into grouped maps; it owns its arrays, every trigger its tokens point to and the tree of a
// token program, released by destroy().
struct MInstructionScope
{
    enum Result : unsigned char { None = 0, Int = 1, Float = 2, Bottom = 3 };

    struct ExecContext;
    using WarningCallback = void (*)(const ExecContext& context, const char* message);

    // What every evaluation receives: the evaluating player, or the background controller.
    struct ExecContext
    {
        void* object;
        unsigned char player;
        WarningCallback warning;
        void warn(const char* message) const
        {
            if (warning)
                warning(*this, message);
        }
    };

    union {
        MInstructionValue* values;
        MInstructionValue value;
    };
    union {
        unsigned char* kinds;
        unsigned char kind[8];
    };
    int length;
    // The token program's operations as a tree, which runs it faster; null when the program
    // runs as tokens only.
    MExpressionTree* tree = nullptr;

    bool isSingle() const { return length == -1; }
    bool isEmpty() const { return length == 0; }
    unsigned char singleKind() const { return kind[0]; }

    void setInt(int v);
    void setFloat(float v);
    // The float whose 32 bits are all set: the marker of a parameter not given.
    void setUnsetFloat();
    static MInstructionScope ofInt(int v);
    static MInstructionScope ofFloat(float v);

    Result execute(const ExecContext& context, int& intValue, float& floatValue, const MLineInfo* line) const;
    int executeAsInt(const ExecContext& context, const MLineInfo* line, bool warnTruncation) const;
    float executeAsFloat(const ExecContext& context, const MLineInfo* line) const;
    // True for an int or a bottom other than 0 and a float other than 0.0; a program that
    // gives no value is malformed.
    bool executeAsBool(const ExecContext& context, const MLineInfo* line) const;

    // Releases the arrays and triggers; the scope is left empty, so a second call does nothing.
    void destroy();
};

// The malformed-expression report; ends the emulation.
[[noreturn]] void execCtxMalformedExp(const MInstructionScope::ExecContext& context, const MLineInfo* line);

} // namespace Engine
