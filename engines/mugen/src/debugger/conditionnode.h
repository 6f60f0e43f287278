#pragma once

#include "mugenglobal.h"

#include <cstdint>

// One token of a compiled breakpoint condition, in postfix order. Name and string tokens own
// their NUL-terminated text; freeConditionNodes releases it.
struct ConditionNode
{
    enum Kind : std::int32_t { Integer = 0, Float = 1, Name = 2, String = 3, Operator = 4 };
    enum Op : std::int32_t {
        LogicalAnd = 0,
        LogicalOr = 1,
        Equal = 2,
        NotEqual = 3,
        Less = 4,
        LessEqual = 5,
        Greater = 6,
        GreaterEqual = 7,
        Not = 8,
        Negate = 9,
        BitNot = 10,
        BitAnd = 11,
        BitOr = 12,
        BitXor = 13,
        ShiftLeft = 14,
        ShiftRight = 15,
        Remainder = 16,
        Add = 17,
        Subtract = 18,
        Multiply = 19,
        Divide = 20,
    };

    std::int32_t kind = Integer;
    union {
        std::int32_t integer;
        float real;
        char* text;
        std::int32_t op;
        std::uint64_t bits;
    } value{};

    bool ownsText() const { return kind == Name || kind == String; }
    static bool isPrefix(std::int32_t op) { return op == Not || op == Negate || op == BitNot; }
};

// Frees the texts of the name and string tokens among the first count nodes.
void freeConditionNodes(ConditionNode* nodes, unsigned count);

// Compiles a condition into at most maximum postfix tokens; the number of tokens, or 0 for an
// empty or invalid text (then nothing is left allocated). end, when given, receives the
// position after the parsed text.
unsigned parseExpression(const char* text, ConditionNode* out, unsigned maximum, const char** end = nullptr);
