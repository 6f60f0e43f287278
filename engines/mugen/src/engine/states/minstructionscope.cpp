#include "minstructionscope.h"

#include "engine/states/mexpressiontree.h"
#include "engine/states/mlineinfo.h"
#include "engine/states/mstack.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mtrigger.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mmemory.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace Engine {

namespace {

using Result = MInstructionScope::Result;
using Context = MInstructionScope::ExecContext;

// An operand, or what an operator or a program yields: the value cell and its result.
using Operand = MTriggerArgument;
using Evaluated = MTriggerArgument;


// Nesting depth of running evaluations: the outermost one starts from an empty stack.
int s_depth = 0;

struct DepthGuard
{
    DepthGuard()
    {
        if (s_depth++ == 0)
            s_stack.reset();
    }
    ~DepthGuard() { --s_depth; }
};

[[noreturn]] __attribute__((cold)) void malformed(const Context& context, const MLineInfo* line)
{
    context.warn("malformed expression");
    execCtxMalformedExp(context, line);
}

int wrapAdd(int a, int b) { return int(std::uint32_t(a) + std::uint32_t(b)); }
int wrapSubtract(int a, int b) { return int(std::uint32_t(a) - std::uint32_t(b)); }
int wrapMultiply(int a, int b) { return int(std::uint32_t(a) * std::uint32_t(b)); }

bool intOnly(int op)
{
    return op == OpBitAnd || op == OpBitOr || op == OpBitXor || op == OpBitNot || op == OpModulo
        || op == OpShiftLeft || op == OpShiftRight;
}

bool isAssignment(int op) { return op >= OpAssignVar && op <= OpAssignGameFVar; }

bool isUnary(int op) { return op == OpNot || op == OpNegate || op == OpBitNot; }

// With a float operand a comparison compares both as floats, as promote and arithmetic do.
bool isComparison(int op) { return op >= OpEqual && op <= OpLessEqual; }

bool truth(const Operand& operand) { return operand.isFloat() ? operand.value.f != 0.0f : operand.value.i != 0; }

Evaluated power(const Context& context, const Operand& l, const Operand& r)
{
    if (l.isFloat()) {
        const float result = std::pow(l.value.f, r.value.f);
        if (std::isnan(result)) {
            context.warn("Invalid exponentiation");
            return Evaluated::bottom();
        }
        return Evaluated::ofFloat(result);
    }
    if (r.value.i < 0)
        return Evaluated::ofFloat(std::pow(float(l.value.i), float(r.value.i)));
    if (l.value.i == 0 && r.value.i == 0)
        return Evaluated::ofInt(1);
    const float result = std::pow(float(l.value.i), float(r.value.i));
    if (std::isnan(result)) {
        context.warn("Invalid exponentiation");
        return Evaluated::bottom();
    }
    if (result >= 2147483648.0f) {
        // From 2^31 up: 2^31 itself does not fit either.
        context.warn("int exponentiation clamped to INT_MAX");
        return Evaluated::ofInt(2147483647);
    }
    if (result < -2147483648.0f) {
        context.warn("int exponentiation clamped to INT_MIN");
        return Evaluated::ofInt(INT32_MIN);
    }
    return Evaluated::ofInt(int(result));
}

Evaluated divide(const Context& context, int op, const Operand& l, const Operand& r)
{
    if (l.isFloat()) {
        if (r.value.f == 0.0f) {
            context.warn("Divison by zero");
            return Evaluated::bottom();
        }
        return Evaluated::ofFloat(op == OpDivide ? l.value.f / r.value.f : std::fmod(l.value.f, r.value.f));
    }
    if (r.value.i == 0) {
        context.warn("Divison by zero");
        return Evaluated::bottom();
    }
    // INT_MIN / -1 does not fit: it stays INT_MIN, and any remainder by -1 is 0.
    if (r.value.i == -1)
        return Evaluated::ofInt(op == OpDivide ? wrapSubtract(0, l.value.i) : 0);
    return Evaluated::ofInt(op == OpDivide ? l.value.i / r.value.i : l.value.i % r.value.i);
}

Evaluated assign(const Context& context, int op, const Operand& index, const Operand& value)
{
    const bool toFloat = op == OpAssignFVar || op == OpAssignStageFVar || op == OpAssignGameFVar;
    MInstructionValue stored;
    if (toFloat) {
        stored.f = value.asFloat();
    } else if (value.isFloat()) {
        context.warn("Float truncated to int in var assignment");
        stored.i = int(value.value.f);
    } else {
        stored.i = value.value.i;
    }
    const Result result = toFloat ? MInstructionScope::Float : MInstructionScope::Int;
    if (!context.player && (op == OpAssignVar || op == OpAssignFVar))
        return Evaluated::bottom();
    const int slot = index.isFloat() ? int(index.value.f) : index.value.i;
    int count = toFloat ? 40 : 60;
    if (op == OpAssignGameVar || op == OpAssignGameFVar)
        count = g_stateBindings.gameVariableCount ? g_stateBindings.gameVariableCount(toFloat) : 0;
    if (slot < 0 || slot >= count)
        context.warn("Assignment to illegal variable ignored");
    else if (g_stateBindings.assignVariable)
        g_stateBindings.assignVariable(context, op, slot, stored);
    Evaluated assigned;
    assigned.value = stored;
    assigned.result = result;
    return assigned;
}

// An interval with its bounds popped: pops the tested value and consumes the "=" or "!="
// that follows. Returns the tokens consumed beyond the interval.
int interval(const Context& context, const MLineInfo* line, int op, const Operand& low, const Operand& high,
             const MInstructionValue* values, const unsigned char* kinds, int next, int length)
{
    if (next >= length || kinds[next] != TokenOperator || (values[next].i != OpEqual && values[next].i != OpNotEqual)
        || s_stack.depth() < 1)
        malformed(context, line);
    Operand v;
    v.value = s_stack.pop(v.result);
    if (v.result == MInstructionScope::Bottom) {
        s_stack.pushBottom();
        return 1;
    }
    bool inside;
    if (v.isFloat() || low.isFloat()) {
        const float x = v.asFloat(), a = low.asFloat(), b = high.asFloat();
        const bool aboveLow = (op == OpIntervalOpen || op == OpIntervalOpenClosed) ? a < x : a <= x;
        const bool belowHigh = (op == OpIntervalOpen || op == OpIntervalClosedOpen) ? x < b : x <= b;
        inside = aboveLow && belowHigh;
    } else {
        const int x = v.value.i, a = low.value.i, b = high.value.i;
        const bool aboveLow = (op == OpIntervalOpen || op == OpIntervalOpenClosed) ? a < x : a <= x;
        const bool belowHigh = (op == OpIntervalOpen || op == OpIntervalClosedOpen) ? x < b : x <= b;
        inside = aboveLow && belowHigh;
    }
    Evaluated::ofBool(values[next].i == OpEqual ? inside : !inside).push();
    return 1;
}

// One of the plain int operators.
inline __attribute__((always_inline)) int intOperation(int op, int l, int r)
{
    switch (op) {
    case OpEqual:
        return l == r;
    case OpNotEqual:
        return l != r;
    case OpGreater:
        return l > r;
    case OpLess:
        return l < r;
    case OpGreaterEqual:
        return l >= r;
    case OpLessEqual:
        return l <= r;
    case OpAnd:
        return l != 0 && r != 0;
    case OpOr:
        return l != 0 || r != 0;
    case OpXor:
        return (l != 0) != (r != 0);
    case OpAdd:
        return wrapAdd(l, r);
    case OpSubtract:
        return wrapSubtract(l, r);
    case OpMultiply:
        return wrapMultiply(l, r);
    case OpBitAnd:
        return l & r;
    case OpBitOr:
        return l | r;
    case OpBitXor:
        return l ^ r;
    case OpShiftLeft:
        return int(std::uint32_t(l) << (r & 31));
    default:
        return l >> (r & 31);
    }
}

// A comparison, a logic operator, +, - or * on float operands.
inline Evaluated floatOperation(int op, float l, float r)
{
    switch (op) {
    case OpEqual:
        return Evaluated::ofBool(l == r);
    case OpNotEqual:
        return Evaluated::ofBool(!(l == r));
    case OpGreater:
        return Evaluated::ofBool(l > r);
    case OpLess:
        return Evaluated::ofBool(l < r);
    case OpGreaterEqual:
        return Evaluated::ofBool(!(l < r));
    case OpLessEqual:
        return Evaluated::ofBool(!(l > r));
    case OpAnd:
        return Evaluated::ofBool(l != 0.0f && r != 0.0f);
    case OpOr:
        return Evaluated::ofBool(l != 0.0f || r != 0.0f);
    case OpXor:
        return Evaluated::ofBool((l != 0.0f) != (r != 0.0f));
    case OpAdd:
        return Evaluated::ofFloat(l + r);
    case OpSubtract:
        return Evaluated::ofFloat(l - r);
    default: // OpMultiply, the last one the type check lets through
        return Evaluated::ofFloat(l * r);
    }
}

[[noreturn]] __attribute__((cold)) void typeMismatch(const Context& context, const MLineInfo* line, int op)
{
    stateError("Type mismatch detected: %d\n", op);
    malformed(context, line);
}

// What a program yields: the value cell and its result.
Evaluated finish(const Context& context, const MLineInfo* line, int entryTop)
{
    if (s_stack.top() != entryTop + 1)
        malformed(context, line);
    Evaluated evaluated;
    evaluated.value = s_stack.pop(evaluated.result);
    return evaluated;
}

// A unary operator on its operand.
Evaluated unaryOperation(const Context& context, const MLineInfo* line, int op, Operand r)
{
    if (r.result == MInstructionScope::Bottom)
        r.result = MInstructionScope::Int;
    if (op != OpNegate && op != OpNot && r.isFloat())
        typeMismatch(context, line, op);
    switch (op) {
    case OpNot:
        return Evaluated::ofBool(!truth(r));
    case OpNegate:
        return r.isFloat() ? Evaluated::ofFloat(-r.value.f) : Evaluated::ofInt(wrapSubtract(0, r.value.i));
    default: // OpBitNot
        return Evaluated::ofInt(~r.value.i);
    }
}

__attribute__((noinline)) void applyUnaryToken(const Context& context, const MLineInfo* line, int op)
{
    if (s_stack.depth() < 1)
        malformed(context, line);
    Operand r;
    r.value = s_stack.pop(r.result);
    unaryOperation(context, line, op, r).push();
}

// Bottom operands take part as ints, and an int one is promoted where the other is float;
// an operator that takes no such operands ends the run.
void promote(const Context& context, const MLineInfo* line, int op, Operand& l, Operand& r)
{
    for (Operand* operand : {&l, &r}) {
        if (operand->result == MInstructionScope::Bottom)
            operand->result = MInstructionScope::Int;
    }
    if (l.isFloat() != r.isFloat()) {
        Operand& other = l.isFloat() ? r : l;
        other.value.f = float(other.value.i);
        other.result = MInstructionScope::Float;
    }
    if (op < 1 || op > OpShiftRight || (intOnly(op) && l.isFloat()))
        typeMismatch(context, line, op);
}

// A promoted binary operator but an interval or a parenthesis.
Evaluated arithmetic(const Context& context, int op, const Operand& l, const Operand& r)
{
    if (op == OpDivide || op == OpModulo)
        return divide(context, op, l, r);
    if (op == OpPower)
        return power(context, l, r);
    return floatOperation(op, l.value.f, r.value.f);
}

// A binary operator but an interval or a parenthesis, in every case but the plain int one.
__attribute__((noinline)) Evaluated binaryOperation(const Context& context, const MLineInfo* line, int op,
                                                    Operand l, Operand r)
{
    if (isAssignment(op))
        return assign(context, op, l, r);
    promote(context, line, op, l, r);
    return arithmetic(context, op, l, r);
}

// A binary operator whose operands are popped, in every case but the plain int one; returns
// the extra tokens it consumed.
__attribute__((noinline)) int applyBinary(const Context& context, const MLineInfo* line, int op, Operand l,
                                          Operand r, const MInstructionValue* values, const unsigned char* kinds,
                                          int index, int length)
{
    if (isAssignment(op)) {
        assign(context, op, l, r).push();
        return 0;
    }
    promote(context, line, op, l, r);
    if (op >= OpIntervalOpen && op <= OpIntervalClosed)
        return interval(context, line, op, l, r, values, kinds, index + 1, length);
    if (op != OpOpenParen && op != OpCloseParen)
        arithmetic(context, op, l, r).push();
    return 0;
}

// Applies the operator at token index with the stack as it stands; returns the extra tokens
// it consumed.
int applyOperator(const Context& context, const MLineInfo* line, const MInstructionValue* values,
                  const unsigned char* kinds, int index, int length)
{
    const int op = values[index].i;
    if (isUnary(op)) {
        applyUnaryToken(context, line, op);
        return 0;
    }
    if (s_stack.depth() < 2)
        malformed(context, line);
    Operand r, l;
    r.value = s_stack.pop(r.result);
    l.value = s_stack.pop(l.result);
    return applyBinary(context, line, op, l, r, values, kinds, index, length);
}

// A token program: every token in order, then exactly one value more on the stack. Literals
// and the plain int operators work on a local top; everything else finds the stack as usual.
// The rare cases are out of line, so that this loop's frame stays small.
__attribute__((noinline)) Evaluated run(const Context& context, const MLineInfo* line, const MInstructionValue* values,
                                        const unsigned char* kinds, int length)
{
    DepthGuard guard;
    MInstructionValue* const cells = s_stack.cells();
    Result* const results = s_stack.results();
    const int entryTop = s_stack.top();
    int top = entryTop;
    for (int i = 0; i < length; ++i) {
        switch (kinds[i]) {
        case TokenInt:
        case TokenFloat:
            if (top >= MStack::Size - 1)
                MStack::overflow();
            ++top;
            cells[top] = values[i];
            results[top] = kinds[i] == TokenInt ? MInstructionScope::Int : MInstructionScope::Float;
            break;
        case TokenOperator: {
            const int op = values[i].i;
            if (top >= 1 && results[top] != MInstructionScope::Float && results[top - 1] != MInstructionScope::Float
                && isPlainIntOperator(op)) {
                MInstructionValue cell;
                cell.raw = 0;
                cell.i = intOperation(op, cells[top - 1].i, cells[top].i);
                --top;
                cells[top] = cell;
                results[top] = MInstructionScope::Int;
            } else {
                s_stack.setTop(top);
                i += applyOperator(context, line, values, kinds, i, length);
                top = s_stack.top();
            }
            break;
        }
        case TokenTrigger:
            s_stack.setTop(top);
            executeTrigger(*values[i].trigger, context, line);
            top = s_stack.top();
            break;
        default:
            break;
        }
    }
    s_stack.setTop(top);
    return finish(context, line, entryTop);
}

// Game type 1 computes no trigger.
bool computesTriggers() { return !g_stateBindings.gameType || *g_stateBindings.gameType != 1; }

// A trigger without a redirection in a player context, read straight from the player where
// the game has a read for it; none for every other, which the trigger evaluator computes.
inline Evaluated readFromPlayer(int id, const MTrigger& trigger, const Context& context, const Evaluated* arguments)
{
    const TriggerRead* reads = g_stateBindings.playerReads;
    const TriggerRead read = id >= 0 && id < TriggerIdCount && reads && context.player ? reads[id] : nullptr;
    if (!read || !computesTriggers())
        return Evaluated::none();
    return read(trigger, context.object, arguments);
}

// A tree of a token program, run in the program's order. Whatever uses the stack (a trigger
// that is not read from the player, an interval) finds there the values the token program
// would hold below it and its own operands on top, so that it and every evaluation nested in
// it see the stack as with the tokens.
struct TreeRun
{
    const Context& context;
    const MLineInfo* line;
    const MInstructionScope& scope;
    const MExpressionNode* nodes;
    // The player's reads when this evaluation may use them: a player context in a game type
    // that computes triggers.
    const TriggerRead* reads;
    int entryTop;
    const MExpressionNode& node(int index) const { return nodes[index]; }
    const MTrigger& trigger(const MExpressionNode& node) const { return *scope.values[node.token].trigger; }
};

// A node by the function of its shape.
inline Evaluated evaluateNode(const TreeRun& run, const MExpressionNode& node);

inline Evaluated operand(const TreeRun& run, const MExpressionNode& node, int k)
{
    return evaluateNode(run, run.node(node.operands[k]));
}

// Counts a tree run as a running evaluation while the stack holds its values.
struct Nesting
{
    Nesting() { ++s_depth; }
    ~Nesting() { --s_depth; }
};

// Pushes the operands where the token program holds them, lets the token's own code run on
// the stack, and takes back the one value it pushed.
template <typename Apply>
Evaluated onStack(const TreeRun& run, const MExpressionNode& node, const Evaluated* operands, Apply apply)
{
    Nesting nesting;
    s_stack.setTop(run.entryTop + node.base);
    for (int k = 0; k < node.operandCount; ++k)
        operands[k].push();
    apply();
    if (s_stack.top() != run.entryTop + node.base + 1)
        malformed(run.context, run.line);
    Evaluated evaluated;
    evaluated.value = s_stack.pop(evaluated.result);
    return evaluated;
}

__attribute__((noinline)) Evaluated triggerOnStack(const TreeRun& run, const MExpressionNode& node,
                                                   const Evaluated* arguments)
{
    const MTrigger& trigger = run.trigger(node);
    return onStack(run, node, arguments, [&] { executeTrigger(trigger, run.context, run.line); });
}

// The player's read of the trigger; none where there is none.
inline Evaluated readOf(const TreeRun& run, const MExpressionNode& node, const Evaluated* arguments)
{
    const TriggerRead read = run.reads ? run.reads[node.op] : nullptr;
    return read ? read(run.trigger(node), run.context.object, arguments) : Evaluated::none();
}

// A read without arguments always gives a value, so both ways are the node's last call.
inline Evaluated readNode(const TreeRun& run, const MExpressionNode& node)
{
    const TriggerRead read = run.reads ? run.reads[node.op] : nullptr;
    return read ? read(run.trigger(node), run.context.object, nullptr) : triggerOnStack(run, node, nullptr);
}

Evaluated triggerNode(const TreeRun& run, const MExpressionNode& node)
{
    Evaluated arguments[3];
    for (int k = 0; k < node.operandCount; ++k)
        arguments[k] = operand(run, node, k);
    const Evaluated read = node.op >= 0 ? readOf(run, node, arguments) : Evaluated::none();
    return read.result != MInstructionScope::None ? read : triggerOnStack(run, node, arguments);
}

// As triggerNode, without the loop and the array of three arguments.
Evaluated readArgumentNode(const TreeRun& run, const MExpressionNode& node)
{
    const Evaluated argument = operand(run, node, 0);
    const Evaluated read = readOf(run, node, &argument);
    return read.result != MInstructionScope::None ? read : triggerOnStack(run, node, &argument);
}

// The redirected read runs where the trigger's handler would, so that the evaluation of the
// redirection's argument finds the stack as with the tokens.
Evaluated redirectedNode(const TreeRun& run, const MExpressionNode& node)
{
    if (run.reads && g_stateBindings.redirectedRead) {
        Nesting nesting;
        s_stack.setTop(run.entryTop + node.base);
        const Evaluated read = g_stateBindings.redirectedRead(run.trigger(node), run.context, run.line);
        if (read.result != MInstructionScope::None)
            return read;
    }
    return triggerOnStack(run, node, nullptr);
}

Evaluated functionNode(const TreeRun& run, const MExpressionNode& node)
{
    const Evaluated argument = operand(run, node, 0);
    return computesTriggers() ? functionValue(run.context, node.op, argument) : triggerOnStack(run, node, &argument);
}

// As functionNode, with Abs computed without a call.
Evaluated absNode(const TreeRun& run, const MExpressionNode& node)
{
    const Evaluated argument = operand(run, node, 0);
    return computesTriggers() ? absoluteValue(argument) : triggerOnStack(run, node, &argument);
}

Evaluated intervalNode(const TreeRun& run, const MExpressionNode& node)
{
    Evaluated operands[3];
    for (int k = 0; k < 3; ++k)
        operands[k] = operand(run, node, k);
    return onStack(run, node, operands, [&] {
        applyOperator(run.context, run.line, run.scope.values, run.scope.kinds, node.token, run.scope.length);
    });
}

Evaluated literal(const MExpressionNode& node)
{
    Evaluated evaluated;
    evaluated.value = node.value;
    evaluated.result = node.kind == TokenInt ? MInstructionScope::Int : MInstructionScope::Float;
    return evaluated;
}

Evaluated literalNode(const TreeRun&, const MExpressionNode& node) { return literal(node); }

Evaluated notNode(const TreeRun& run, const MExpressionNode& node)
{
    return Evaluated::ofBool(!truth(operand(run, node, 0)));
}

Evaluated unaryNode(const TreeRun& run, const MExpressionNode& node)
{
    return unaryOperation(run.context, run.line, node.op, operand(run, node, 0));
}

// Op is the node's operator, or 0 for one read from the node.
template <int Op>
Evaluated binaryNode(const TreeRun& run, const MExpressionNode& node)
{
    const int op = Op ? Op : node.op;
    const Evaluated l = operand(run, node, 0);
    const Evaluated r = operand(run, node, 1);
    const bool floats = l.isFloat() || r.isFloat();
    if (!floats && isPlainIntOperator(op))
        return Evaluated::ofInt(intOperation(op, l.value.i, r.value.i));
    if (floats && isComparison(op))
        return floatOperation(op, l.asFloat(), r.asFloat());
    return binaryOperation(run.context, run.line, op, l, r);
}

// A plain int operator with an int literal on the right, the left one a read where Read says;
// Op is the operator, or 0 for one read from the node.
template <bool Read, int Op = 0>
Evaluated literalOperandNode(const TreeRun& run, const MExpressionNode& node)
{
    const MExpressionNode& left = run.node(node.operands[0]);
    const Evaluated l = Read ? readNode(run, left) : evaluateNode(run, left);
    const int op = Op ? Op : node.op;
    if (!l.isFloat())
        return Evaluated::ofInt(intOperation(op, l.value.i, node.value.i));
    if (isComparison(op))
        return floatOperation(op, l.value.f, float(node.value.i));
    return binaryOperation(run.context, run.line, node.op, l, literal(run.node(node.operands[1])));
}

using NodeFunction = Evaluated (*)(const TreeRun& run, const MExpressionNode& node);

const NodeFunction s_shapes[] = {
    literalNode,
    readNode,
    functionNode,
    absNode,
    readArgumentNode,
    triggerNode,
    notNode,
    unaryNode,
    binaryNode<0>,
    binaryNode<OpEqual>,
    binaryNode<OpNotEqual>,
    binaryNode<OpGreater>,
    binaryNode<OpLess>,
    binaryNode<OpGreaterEqual>,
    binaryNode<OpLessEqual>,
    binaryNode<OpAnd>,
    binaryNode<OpOr>,
    literalOperandNode<false>,
    literalOperandNode<true>,
    literalOperandNode<true, OpAdd>,
    literalOperandNode<true, OpSubtract>,
    literalOperandNode<true, OpEqual>,
    literalOperandNode<true, OpNotEqual>,
    literalOperandNode<true, OpGreater>,
    literalOperandNode<true, OpLess>,
    literalOperandNode<true, OpGreaterEqual>,
    literalOperandNode<true, OpLessEqual>,
    intervalNode,
    redirectedNode,
};
static_assert(sizeof s_shapes / sizeof s_shapes[0] == ShapeCount, "a function for every shape");

inline Evaluated evaluateNode(const TreeRun& run, const MExpressionNode& node)
{
    return s_shapes[node.shape](run, node);
}

// A token program with its tree; as tokens when the program could fill the stack, so that
// it ends where the tokens end. The outermost evaluation starts from an empty stack.
inline __attribute__((always_inline)) Evaluated runTree(const Context& context, const MLineInfo* line,
                                                        const MInstructionScope& scope)
{
    // From an empty stack every tree fits: its height is at most its length, at most the
    // stack's size.
    const int entryTop = s_depth == 0 ? -1 : s_stack.top();
    if (entryTop >= 0 && entryTop + scope.tree->height() >= MStack::Size)
        return run(context, line, scope.values, scope.kinds, scope.length);
    const TriggerRead* reads = context.player && computesTriggers() ? g_stateBindings.playerReads : nullptr;
    const TreeRun tree{context, line, scope, scope.tree->nodes(), reads, entryTop};
    const Evaluated evaluated = evaluateNode(tree, scope.tree->root());
    s_stack.setTop(entryTop);
    return evaluated;
}

// A term whose read gave nothing: its trigger's handler, on the stack where the tree would run
// it in an outermost evaluation.
__attribute__((noinline)) Evaluated handledTerm(const Context& context, const MLineInfo* line,
                                                const MInstructionScope& scope, const MConditionTerm& term,
                                                const Evaluated* arguments)
{
    const TreeRun tree{context, line, scope, scope.tree->nodes(), g_stateBindings.playerReads, -1};
    return triggerOnStack(tree, tree.node(term.node), arguments);
}

// A term's read, which without arguments always gives a value, or its handler's value.
inline Evaluated termValue(const Context& context, const MLineInfo* line, const MInstructionScope& scope,
                           const MConditionTerm& term)
{
    const TriggerRead read = g_stateBindings.playerReads[term.read];
    return read ? read(*scope.values[term.token].trigger, context.object, nullptr)
                : handledTerm(context, line, scope, term, nullptr);
}

// With its argument a read may still leave the term to the handler.
inline Evaluated argumentTermValue(const Context& context, const MLineInfo* line, const MInstructionScope& scope,
                                   const MConditionTerm& term, const Evaluated* argument)
{
    const TriggerRead read = g_stateBindings.playerReads[term.read];
    const Evaluated value =
        read ? read(*scope.values[term.token].trigger, context.object, argument) : Evaluated::none();
    return value.result != MInstructionScope::None ? value : handledTerm(context, line, scope, term, argument);
}

// The term's comparison as the tree compares a read with an int literal: a float read as
// floats, a bottom as an int.
inline __attribute__((always_inline)) bool termHolds(int op, const Evaluated& value, int literal)
{
    return value.isFloat() ? floatOperation(op, value.value.f, float(literal)).value.i != 0
                           : intOperation(op, value.value.i, literal) != 0;
}

// The scope first, in the order executeAsBool receives its arguments, so that it jumps to the
// form without moving them.
using ConditionRun = bool (*)(const MInstructionScope& scope, const Context& context, const MLineInfo* line);

// The forms of a condition in an outermost evaluation with the player's reads; each ends with
// the stack empty, as the tree does.
template <int Op>
bool oneTerm(const MInstructionScope& scope, const Context& context, const MLineInfo* line)
{
    const MConditionTerm& term = scope.tree->terms()[0];
    // Only the term outlives the read's call.
    const bool holds = termHolds(Op, termValue(context, line, scope, term), term.literal);
    s_stack.setTop(-1);
    return holds;
}

// The argument a tree computes, as the tree of an outermost evaluation with the player's
// reads computes it.
inline Evaluated computed(const MInstructionScope& scope, const Context& context, const MLineInfo* line,
                          const MExpressionNode& node)
{
    const TreeRun tree{context, line, scope, scope.tree->nodes(), g_stateBindings.playerReads, -1};
    return evaluateNode(tree, node);
}

// A read with its argument: an int literal, as the tree passes it, or one the tree computes.
template <int Op, bool Computed>
bool argumentTerm(const MInstructionScope& scope, const Context& context, const MLineInfo* line)
{
    const MConditionTerm& term = scope.tree->terms()[0];
    const MExpressionNode& node = scope.tree->node(scope.tree->node(term.node).operands[0]);
    const Evaluated argument = Computed ? computed(scope, context, line, node) : literal(node);
    const bool holds = termHolds(Op, argumentTermValue(context, line, scope, term, &argument), term.literal);
    s_stack.setTop(-1);
    return holds;
}

template <bool Either, int FirstOp, int SecondOp>
bool twoTerms(const MInstructionScope& scope, const Context& context, const MLineInfo* line)
{
    const MConditionTerm* terms = scope.tree->terms();
    const bool first = termHolds(FirstOp, termValue(context, line, scope, terms[0]), terms[0].literal);
    const bool second = termHolds(SecondOp, termValue(context, line, scope, terms[1]), terms[1].literal);
    s_stack.setTop(-1);
    return Either ? first || second : first && second;
}

bool anyTerms(const MInstructionScope& scope, const Context& context, const MLineInfo* line)
{
    const MConditionTerm* term = scope.tree->terms();
    const MConditionTerm* const end = term + scope.tree->termCount();
    bool any = false;
    bool all = true;
    for (; term != end; ++term) {
        all = termHolds(term->op, termValue(context, line, scope, *term), term->literal) && all;
        any = any || (all && term->endsConjunction);
        all = all || term->endsConjunction;
    }
    s_stack.setTop(-1);
    return any;
}

// Every term is read, as the tree reads it, but a repeatable read gives its value again
// without a call.
bool equalsAny(const MInstructionScope& scope, const Context& context, const MLineInfo* line)
{
    const MConditionTerm* term = scope.tree->terms();
    const MConditionTerm* const end = term + scope.tree->termCount();
    const bool* repeatable = g_stateBindings.repeatableReads;
    const bool once = repeatable && repeatable[term->read] && g_stateBindings.playerReads[term->read];
    Evaluated value = termValue(context, line, scope, *term);
    bool any = termHolds(OpEqual, value, term->literal);
    while (++term != end) {
        if (!once)
            value = termValue(context, line, scope, *term);
        any = termHolds(OpEqual, value, term->literal) || any;
    }
    s_stack.setTop(-1);
    return any;
}

// A comparison gives an int: its truth is the value's.
template <int Op>
bool comparedOperands(const MInstructionScope& scope, const Context& context, const MLineInfo* line)
{
    const TreeRun tree{context, line, scope, scope.tree->nodes(), g_stateBindings.playerReads, -1};
    const bool holds = binaryNode<Op>(tree, scope.tree->root()).value.i != 0;
    s_stack.setTop(-1);
    return holds;
}

template <int Form>
constexpr ConditionRun conditionRun()
{
    constexpr int Pair = (Form - ConditionPairForm) % ConditionPairsPerJoin;
    if constexpr (Form == 0)
        return nullptr;
    else if constexpr (Form <= OpLessEqual)
        return oneTerm<Form>;
    else if constexpr (Form < ConditionLoopForm)
        return twoTerms<(Form - ConditionPairForm >= ConditionPairsPerJoin), OpEqual + Pair / ConditionComparisons,
                        OpEqual + Pair % ConditionComparisons>;
    else if constexpr (Form == ConditionLoopForm)
        return anyTerms;
    else if constexpr (Form <= ConditionLoopForm + ConditionComparisons)
        return argumentTerm<Form - ConditionLoopForm, false>;
    else if constexpr (Form < ConditionEqualsAnyForm)
        return argumentTerm<Form - ConditionLoopForm - ConditionComparisons, true>;
    else if constexpr (Form == ConditionEqualsAnyForm)
        return equalsAny;
    else
        return comparedOperands<OpEqual + Form - ComparedOperandsForm>;
}

template <std::size_t... Form>
constexpr std::array<ConditionRun, ConditionForms> conditionRuns(std::index_sequence<Form...>)
{
    return {conditionRun<int(Form)>()...};
}

constexpr std::array<ConditionRun, ConditionForms> s_conditionRuns =
    conditionRuns(std::make_index_sequence<ConditionForms>());

// A tree kept beside its program: a program cut or grown since runs without it.
inline bool hasTree(const MInstructionScope& scope) { return scope.tree && scope.tree->length() == scope.length; }

// Whether a tree runs by its form (the condition form for a value, the truth form for a
// truth): it has one, in an outermost evaluation with the player's reads.
inline bool runsAsCondition(int form, const Context& context)
{
    return form && s_depth == 0 && context.player && computesTriggers() && g_stateBindings.playerReads;
}

inline bool conditionHolds(int form, const MInstructionScope& scope, const Context& context, const MLineInfo* line)
{
    return s_conditionRuns[std::size_t(form)](scope, context, line);
}

// A redirection argument that is an int literal or none: resolving it evaluates nothing, so
// its read needs no guard of the stack.
inline bool evaluatesNothing(const MInstructionScope& argument)
{
    return argument.isEmpty() || (argument.isSingle() && argument.singleKind() == TokenInt);
}

// A lone trigger that the player has no read for: the redirected read of a computed
// redirection (the others were read before the call), or exactly one value more on the stack.
__attribute__((noinline)) Evaluated runTrigger(const Context& context, const MLineInfo* line, const MTrigger& trigger)
{
    const bool noArguments = MTrigger::argumentCount(trigger.id) == 0;
    DepthGuard guard;
    if (trigger.redirection != RedirNone && noArguments && !evaluatesNothing(trigger.redirectionArgument)
        && g_stateBindings.redirectedRead) {
        const Evaluated read = g_stateBindings.redirectedRead(trigger, context, line);
        if (read.result != MInstructionScope::None)
            return read;
    }
    const int entryTop = s_stack.top();
    executeTrigger(trigger, context, line);
    return finish(context, line, entryTop);
}

// A lone trigger without arguments read without a call more: from the player without a
// redirection, or from the player a literal redirection names; none for every other.
inline Evaluated readAlone(const MTrigger& trigger, const Context& context, const MLineInfo* line)
{
    if (MTrigger::argumentCount(trigger.id) != 0)
        return Evaluated::none();
    if (trigger.redirection == RedirNone)
        return readFromPlayer(trigger.id, trigger, context, nullptr);
    return evaluatesNothing(trigger.redirectionArgument) && g_stateBindings.redirectedRead
        ? g_stateBindings.redirectedRead(trigger, context, line)
        : Evaluated::none();
}

// Every form of a program without a tree; a literal costs no call.
inline __attribute__((always_inline)) Evaluated evaluateWithoutTree(const MInstructionScope& scope,
                                                                    const Context& context, const MLineInfo* line)
{
    Evaluated evaluated;
    evaluated.value.raw = 0;
    if (scope.length != -1) {
        if (scope.length != 0)
            return run(context, line, scope.values, scope.kinds, scope.length);
        evaluated.result = MInstructionScope::Int;
        return evaluated;
    }
    switch (scope.kind[0]) {
    case TokenInt:
    case TokenFloat:
        evaluated.value = scope.value;
        evaluated.result = scope.kind[0] == TokenInt ? MInstructionScope::Int : MInstructionScope::Float;
        return evaluated;
    case TokenTrigger: {
        const MTrigger& trigger = *scope.value.trigger;
        const Evaluated read = readAlone(trigger, context, line);
        return read.result != MInstructionScope::None ? read : runTrigger(context, line, trigger);
    }
    default:
        evaluated.result = MInstructionScope::None;
        return evaluated;
    }
}

// Every form of a program, a condition included.
inline Evaluated evaluateAny(const MInstructionScope& scope, const Context& context, const MLineInfo* line)
{
    if (!hasTree(scope))
        return evaluateWithoutTree(scope, context, line);
    const int form = scope.tree->conditionForm();
    if (runsAsCondition(form, context))
        return Evaluated::ofBool(conditionHolds(form, scope, context, line));
    return runTree(context, line, scope);
}

// The truth of a program with its tree (not a condition's) or without one; out of line, so
// that a condition is called without a frame of its caller's.
template <bool Tree>
__attribute__((noinline)) bool truthOf(const MInstructionScope& scope, const Context& context, const MLineInfo* line)
{
    const Evaluated evaluated = Tree ? runTree(context, line, scope) : evaluateWithoutTree(scope, context, line);
    if (evaluated.result == MInstructionScope::Float)
        return evaluated.value.f != 0.0f;
    if (evaluated.result == MInstructionScope::None)
        execCtxMalformedExp(context, line);
    return evaluated.value.i != 0;
}

} // namespace

void MInstructionScope::setInt(int v)
{
    tree = nullptr;
    value.raw = 0;
    value.i = v;
    std::memset(kind, 0, sizeof kind);
    kind[0] = TokenInt;
    length = -1;
}

void MInstructionScope::setFloat(float v)
{
    tree = nullptr;
    value.raw = 0;
    value.f = v;
    std::memset(kind, 0, sizeof kind);
    kind[0] = TokenFloat;
    length = -1;
}

void MInstructionScope::setUnsetFloat()
{
    setFloat(0.0f);
    value.i = -1;
}

MInstructionScope MInstructionScope::ofInt(int v)
{
    MInstructionScope scope;
    scope.setInt(v);
    return scope;
}

MInstructionScope MInstructionScope::ofFloat(float v)
{
    MInstructionScope scope;
    scope.setFloat(v);
    return scope;
}

MInstructionScope::Result MInstructionScope::execute(const ExecContext& context, int& intValue, float& floatValue,
                                                     const MLineInfo* line) const
{
    const Evaluated evaluated = evaluateAny(*this, context, line);
    if (evaluated.result == Float)
        floatValue = evaluated.value.f;
    else if (evaluated.result != None)
        intValue = evaluated.value.i;
    return evaluated.result;
}

int MInstructionScope::executeAsInt(const ExecContext& context, const MLineInfo* line, bool warnTruncation) const
{
    const Evaluated evaluated = evaluateAny(*this, context, line);
    const float f = evaluated.value.f;
    switch (evaluated.result) {
    case Int:
        return evaluated.value.i;
    case Bottom:
        return 0;
    case Float:
        if (warnTruncation) {
            char message[256];
            std::snprintf(message, sizeof message, "expression '%f' truncated to integer", double(f));
            context.warn(message);
        }
        return int(f);
    default:
        execCtxMalformedExp(context, line);
    }
}

float MInstructionScope::executeAsFloat(const ExecContext& context, const MLineInfo* line) const
{
    const Evaluated evaluated = evaluateAny(*this, context, line);
    switch (evaluated.result) {
    case Int:
        return float(evaluated.value.i);
    case Bottom:
        return 0.0f;
    case Float:
        return evaluated.value.f;
    default:
        execCtxMalformedExp(context, line);
    }
}

bool MInstructionScope::executeAsBool(const ExecContext& context, const MLineInfo* line) const
{
    if (!hasTree(*this))
        return truthOf<false>(*this, context, line);
    const int form = tree->truthForm();
    if (runsAsCondition(form, context))
        return conditionHolds(form, *this, context, line);
    return truthOf<true>(*this, context, line);
}

void MInstructionScope::destroy()
{
    if (length == -1) {
        if (kind[0] == TokenTrigger && value.trigger)
            value.trigger->release();
    } else if (length > 0) {
        for (int i = 0; i < length; ++i) {
            if (kinds[i] == TokenTrigger && values[i].trigger)
                values[i].trigger->release();
        }
        MMemory::free(values);
        MMemory::free(kinds);
        MExpressionTree::release(tree);
    }
    value.raw = 0;
    tree = nullptr;
    kinds = nullptr;
    length = 0;
}

void execCtxMalformedExp(const MInstructionScope::ExecContext& context, const MLineInfo* line)
{
    const int tick = g_stateBindings.gameTick ? g_stateBindings.gameTick() : 0;
    if (context.player) {
        const char* name = "";
        int id = 0;
        int stateNo = 0;
        if (g_stateBindings.describePlayer)
            g_stateBindings.describePlayer(context.object, &name, &id, &stateNo);
        if (line)
            std::snprintf(g_lastError, sizeof g_lastError,
                          "%4i: Fatal: Player %s (%i) in state %i (%s: line %i): malformed expression", tick, name,
                          id, stateNo, line->fileName ? line->fileName : "", int(line->line));
        else
            std::snprintf(g_lastError, sizeof g_lastError, "%4i: Fatal: Player %s (%i) in state %i: malformed expression",
                          tick, name, id, stateNo);
    } else {
        const char* name = g_stateBindings.bgControllerName ? g_stateBindings.bgControllerName(context.object) : "";
        if (line)
            std::snprintf(g_lastError, sizeof g_lastError, "%4i: Fatal: BGCtrl %s (%s: line %i): malformed expression",
                          tick, name, line->fileName ? line->fileName : "", int(line->line));
        else
            std::snprintf(g_lastError, sizeof g_lastError, "%4i: Fatal: BGCtrl %s: malformed expression", tick, name);
    }
    criticalError();
}

} // namespace Engine
