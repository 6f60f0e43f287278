#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

// How the evaluator takes a node, chosen when the tree is built.
enum NodeShape : unsigned char {
    ShapeLiteral,
    // A trigger without a redirection or arguments: read from the player where the game can.
    ShapeRead,
    // A one-argument function (Sin to Ceil) without a redirection, and the same of Abs.
    ShapeFunction,
    ShapeAbs,
    // A trigger without a redirection and with one argument: read from the player where the
    // game can.
    ShapeReadArgument,
    ShapeTrigger,
    ShapeNot,
    ShapeUnary,
    ShapeBinary,
    // A ShapeBinary of a comparison, one each in the order of their operators.
    ShapeEqual,
    ShapeNotEqual,
    ShapeGreater,
    ShapeLess,
    ShapeGreaterEqual,
    ShapeLessEqual,
    ShapeAnd,
    ShapeOr,
    // A plain int operator whose right operand is an int literal, kept in the node's value;
    // the second also with a ShapeRead on the left.
    ShapeLiteralOperand,
    ShapeReadLiteralOperand,
    // A ShapeReadLiteralOperand of + and of -.
    ShapeReadAdd,
    ShapeReadSubtract,
    // A ShapeReadLiteralOperand of a comparison, one each in the order of their operators.
    ShapeReadEqual,
    ShapeReadNotEqual,
    ShapeReadGreater,
    ShapeReadLess,
    ShapeReadGreaterEqual,
    ShapeReadLessEqual,
    ShapeInterval,
    // A trigger with a redirection and no arguments: read from the player it names where the
    // game can.
    ShapeRedirected,
    ShapeCount
};

constexpr unsigned long long operatorBit(int op) { return 1ull << op; }

// The binary operators that two int operands (or bottoms, whose cells count as ints) compute
// at once: no promotion, no warning, no look at the next token.
constexpr unsigned long long PlainIntOperators = operatorBit(OpEqual) | operatorBit(OpNotEqual)
    | operatorBit(OpGreater) | operatorBit(OpLess) | operatorBit(OpGreaterEqual) | operatorBit(OpLessEqual)
    | operatorBit(OpAnd) | operatorBit(OpOr) | operatorBit(OpXor) | operatorBit(OpBitAnd) | operatorBit(OpBitOr)
    | operatorBit(OpBitXor) | operatorBit(OpAdd) | operatorBit(OpSubtract) | operatorBit(OpMultiply)
    | operatorBit(OpShiftLeft) | operatorBit(OpShiftRight);

inline bool isPlainIntOperator(int op) { return unsigned(op) < 64 && (PlainIntOperators & operatorBit(op)); }

// One operation of a token program: a literal, a trigger with its argument nodes, or an
// operator with its operand nodes. It names its token by index, so that the tree stays valid
// for a copy of the program whose triggers are copies.
struct MExpressionNode
{
    // A literal's value, or the int literal of an operation with one.
    MInstructionValue value;
    // The token's kind; for an operator, its id in op, and for a trigger without a
    // redirection, its id (-1 for any other).
    unsigned char kind;
    unsigned char operandCount;
    // The values the token program holds below this operation's first token.
    unsigned char base;
    unsigned char token;
    NodeShape shape;
    int op;
    short operands[3];
};

// One read of a condition: a trigger without a redirection or arguments (or, alone in its
// condition, with one argument), compared with an int literal by a comparison operator (its
// truth: "!=" 0).
struct MConditionTerm
{
    int literal;
    // The trigger id and the read's node.
    short read;
    short node;
    unsigned char token;
    unsigned char op;
    // The last term of a conjunction: the condition holds when any conjunction does.
    bool endsConjunction;
};

// How a condition is evaluated, by its terms: one term, two joined by && or by ||, with the
// operators of both, any more in a loop, one term with an int literal argument or with one
// the tree computes, or more than two terms of one read, each "=" to its literal, joined by
// ||; 0 for a program of another form.
// A one-term form is its operator's number, so the comparisons must start at 1.
static_assert(OpEqual == 1, "one-term condition forms are numbered by their operator");
constexpr int ConditionComparisons = OpLessEqual - OpEqual + 1;
constexpr int ConditionPairForm = 1 + ConditionComparisons;
constexpr int ConditionPairsPerJoin = ConditionComparisons * ConditionComparisons;
constexpr int ConditionLoopForm = ConditionPairForm + 2 * ConditionPairsPerJoin;
enum TermArgument { ArgumentNone, ArgumentLiteral, ArgumentComputed };
constexpr int ConditionEqualsAnyForm = ConditionLoopForm + 2 * ConditionComparisons + 1;
// The truth forms of a comparison of two operands the tree computes, one each in the order
// of their operators: no condition, but its truth is its int result.
constexpr int ComparedOperandsForm = ConditionEqualsAnyForm + 1;
constexpr int ConditionForms = ComparedOperandsForm + ConditionComparisons;
constexpr int conditionFormOf(int terms, bool either, int firstOp, int secondOp, TermArgument argument,
                              bool equalsAny)
{
    return equalsAny ? ConditionEqualsAnyForm
        : argument   ? ConditionLoopForm + (argument - ArgumentLiteral) * ConditionComparisons + firstOp
        : terms == 1 ? firstOp
        : terms == 2 ? ConditionPairForm + (either ? ConditionPairsPerJoin : 0)
                + (firstOp - OpEqual) * ConditionComparisons + (secondOp - OpEqual)
                     : ConditionLoopForm;
}

// A token program arranged as the tree of its operations, built once when the program is
// stored, so that the evaluator takes the tokens by recursion instead of dispatching each
// one. The nodes are in token order, after the tree in the same block; the last one is the
// root.
class alignas(MExpressionNode) MExpressionTree
{
public:
    // The tree of a well-formed program; null for anything else, which then runs as tokens.
    static MExpressionTree* build(const MInstructionValue* values, const unsigned char* kinds, int length);
    static void release(MExpressionTree* tree);

    const MExpressionNode* nodes() const { return reinterpret_cast<const MExpressionNode*>(this + 1); }
    const MExpressionNode& node(int index) const { return nodes()[index]; }
    const MExpressionNode& root() const { return nodes()[m_count - 1]; }
    // The most values the token program holds at once.
    int height() const { return m_height; }
    // The length of the program the tree was built for: a program cut or grown since runs as
    // tokens.
    int length() const { return m_length; }
    // A program of reads compared with int literals, joined by && and ||: its form and terms,
    // in token order, each conjunction a run of them.
    int conditionForm() const { return m_form; }
    // The form that gives the program's truth: its condition form, that of a lone read with an
    // argument, whose value is its own but whose truth is that of "!=" 0, or that of a
    // comparison of two computed operands.
    int truthForm() const { return m_truthForm; }
    const MConditionTerm* terms() const { return reinterpret_cast<const MConditionTerm*>(nodes() + m_count); }
    int termCount() const { return m_termCount; }

private:
    MExpressionNode* writableNodes() { return reinterpret_cast<MExpressionNode*>(this + 1); }
    MConditionTerm* writableTerms() { return reinterpret_cast<MConditionTerm*>(writableNodes() + m_count); }

    int m_count;
    int m_termCount;
    int m_form;
    int m_truthForm;
    int m_height;
    int m_length;
};

} // namespace Engine
