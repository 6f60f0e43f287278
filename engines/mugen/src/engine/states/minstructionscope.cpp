#include "minstructionscope.h"

#include "engine/states/mlineinfo.h"
#include "engine/states/mstack.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mtrigger.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mmemory.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace Engine {

namespace {

using Result = MInstructionScope::Result;
using Context = MInstructionScope::ExecContext;

struct Operand
{
    MInstructionValue value;
    Result result;
    bool isFloat() const { return result == MInstructionScope::Float; }
    float asFloat() const { return isFloat() ? value.f : float(value.i); }
};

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

bool truth(const Operand& operand) { return operand.isFloat() ? operand.value.f != 0.0f : operand.value.i != 0; }

void pushBool(bool value) { s_stack.pushInt(value ? 1 : 0); }

void power(const Context& context, const Operand& l, const Operand& r)
{
    if (l.isFloat()) {
        const float result = std::pow(l.value.f, r.value.f);
        if (std::isnan(result)) {
            context.warn("Invalid exponentiation");
            s_stack.pushBottom();
            return;
        }
        s_stack.pushFloat(result);
        return;
    }
    if (r.value.i < 0) {
        s_stack.pushFloat(std::pow(float(l.value.i), float(r.value.i)));
        return;
    }
    if (l.value.i == 0 && r.value.i == 0) {
        s_stack.pushInt(1);
        return;
    }
    const float result = std::pow(float(l.value.i), float(r.value.i));
    if (std::isnan(result)) {
        context.warn("Invalid exponentiation");
        s_stack.pushBottom();
    } else if (result >= 2147483648.0f) {
        // From 2^31 up: 2^31 itself does not fit either.
        context.warn("int exponentiation clamped to INT_MAX");
        s_stack.pushInt(2147483647);
    } else if (result < -2147483648.0f) {
        context.warn("int exponentiation clamped to INT_MIN");
        s_stack.pushInt(INT32_MIN);
    } else {
        s_stack.pushInt(int(result));
    }
}

void divide(const Context& context, int op, const Operand& l, const Operand& r)
{
    if (l.isFloat()) {
        if (r.value.f == 0.0f) {
            context.warn("Divison by zero");
            s_stack.pushBottom();
            return;
        }
        s_stack.pushFloat(op == OpDivide ? l.value.f / r.value.f : std::fmod(l.value.f, r.value.f));
        return;
    }
    if (r.value.i == 0) {
        context.warn("Divison by zero");
        s_stack.pushBottom();
    } else if (r.value.i == -1) {
        // INT_MIN / -1 does not fit: it stays INT_MIN, and any remainder by -1 is 0.
        s_stack.pushInt(op == OpDivide ? wrapSubtract(0, l.value.i) : 0);
    } else {
        s_stack.pushInt(op == OpDivide ? l.value.i / r.value.i : l.value.i % r.value.i);
    }
}

void assign(const Context& context, int op, const Operand& index, const Operand& value)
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
    if (!context.player && (op == OpAssignVar || op == OpAssignFVar)) {
        s_stack.pushBottom();
        return;
    }
    const int slot = index.isFloat() ? int(index.value.f) : index.value.i;
    int count = toFloat ? 40 : 60;
    if (op == OpAssignGameVar || op == OpAssignGameFVar)
        count = g_stateBindings.gameVariableCount ? g_stateBindings.gameVariableCount(toFloat) : 0;
    if (slot < 0 || slot >= count)
        context.warn("Assignment to illegal variable ignored");
    else if (g_stateBindings.assignVariable)
        g_stateBindings.assignVariable(context, op, slot, stored);
    s_stack.push(stored, result);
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
    pushBool(values[next].i == OpEqual ? inside : !inside);
    return 1;
}

constexpr std::uint64_t bit(int op) { return std::uint64_t(1) << op; }

// The binary operators that two int operands (or bottoms, whose cells count as ints) compute
// at once: no promotion, no warning, no look at the next token.
constexpr std::uint64_t PlainIntOperators = bit(OpEqual) | bit(OpNotEqual) | bit(OpGreater) | bit(OpLess)
    | bit(OpGreaterEqual) | bit(OpLessEqual) | bit(OpAnd) | bit(OpOr) | bit(OpXor) | bit(OpBitAnd) | bit(OpBitOr)
    | bit(OpBitXor) | bit(OpAdd) | bit(OpSubtract) | bit(OpMultiply) | bit(OpShiftLeft) | bit(OpShiftRight);

bool isPlainIntOperator(int op) { return unsigned(op) < 64 && (PlainIntOperators & bit(op)); }

// One of the plain int operators.
int intOperation(int op, int l, int r)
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
void applyFloatOperator(int op, float l, float r)
{
    switch (op) {
    case OpEqual:
        pushBool(l == r);
        break;
    case OpNotEqual:
        pushBool(!(l == r));
        break;
    case OpGreater:
        pushBool(l > r);
        break;
    case OpLess:
        pushBool(l < r);
        break;
    case OpGreaterEqual:
        pushBool(!(l < r));
        break;
    case OpLessEqual:
        pushBool(!(l > r));
        break;
    case OpAnd:
        pushBool(l != 0.0f && r != 0.0f);
        break;
    case OpOr:
        pushBool(l != 0.0f || r != 0.0f);
        break;
    case OpXor:
        pushBool((l != 0.0f) != (r != 0.0f));
        break;
    case OpAdd:
        s_stack.pushFloat(l + r);
        break;
    case OpSubtract:
        s_stack.pushFloat(l - r);
        break;
    case OpMultiply:
        s_stack.pushFloat(l * r);
        break;
    }
}

void applyUnary(int op, const Operand& r)
{
    switch (op) {
    case OpNot:
        pushBool(!truth(r));
        break;
    case OpNegate:
        r.isFloat() ? s_stack.pushFloat(-r.value.f) : s_stack.pushInt(wrapSubtract(0, r.value.i));
        break;
    case OpBitNot:
        s_stack.pushInt(~r.value.i);
        break;
    }
}

[[noreturn]] __attribute__((cold)) void typeMismatch(const Context& context, const MLineInfo* line, int op)
{
    stateError("Type mismatch detected: %d\n", op);
    malformed(context, line);
}

// What a program yields: the value cell and its result.
struct Evaluated
{
    MInstructionValue value;
    Result result;
};

Evaluated finish(const Context& context, const MLineInfo* line, int entryTop)
{
    if (s_stack.top() != entryTop + 1)
        malformed(context, line);
    Evaluated evaluated;
    evaluated.value = s_stack.pop(evaluated.result);
    return evaluated;
}

__attribute__((noinline)) void applyUnaryToken(const Context& context, const MLineInfo* line, int op)
{
    if (s_stack.depth() < 1)
        malformed(context, line);
    Operand r;
    r.value = s_stack.pop(r.result);
    if (r.result == MInstructionScope::Bottom)
        r.result = MInstructionScope::Int;
    if (op != OpNegate && op != OpNot && r.isFloat())
        typeMismatch(context, line, op);
    applyUnary(op, r);
}

// A binary operator whose operands are popped, in every case but the plain int one; returns
// the extra tokens it consumed.
__attribute__((noinline)) int applyBinary(const Context& context, const MLineInfo* line, int op, Operand l,
                                          Operand r, const MInstructionValue* values, const unsigned char* kinds,
                                          int index, int length)
{
    if (isAssignment(op)) {
        assign(context, op, l, r);
        return 0;
    }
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
    if (op >= OpIntervalOpen && op <= OpIntervalClosed)
        return interval(context, line, op, l, r, values, kinds, index + 1, length);
    if (op == OpOpenParen || op == OpCloseParen)
        return 0;
    if (op == OpDivide || op == OpModulo)
        divide(context, op, l, r);
    else if (op == OpPower)
        power(context, l, r);
    else
        applyFloatOperator(op, l.value.f, r.value.f);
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

// A lone trigger: exactly one value more on the stack.
__attribute__((noinline)) Evaluated runTrigger(const Context& context, const MLineInfo* line, const MTrigger& trigger)
{
    DepthGuard guard;
    const int entryTop = s_stack.top();
    executeTrigger(trigger, context, line);
    return finish(context, line, entryTop);
}

// Every form of a program; a literal costs no call.
inline __attribute__((always_inline)) Evaluated evaluate(const MInstructionScope& scope, const Context& context,
                                                         const MLineInfo* line)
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
    case TokenTrigger:
        return runTrigger(context, line, *scope.value.trigger);
    default:
        evaluated.result = MInstructionScope::None;
        return evaluated;
    }
}

} // namespace

void MInstructionScope::setInt(int v)
{
    value.raw = 0;
    value.i = v;
    std::memset(kind, 0, sizeof kind);
    kind[0] = TokenInt;
    length = -1;
}

void MInstructionScope::setFloat(float v)
{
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
    const Evaluated evaluated = evaluate(*this, context, line);
    if (evaluated.result == Float)
        floatValue = evaluated.value.f;
    else if (evaluated.result != None)
        intValue = evaluated.value.i;
    return evaluated.result;
}

int MInstructionScope::executeAsInt(const ExecContext& context, const MLineInfo* line, bool warnTruncation) const
{
    const Evaluated evaluated = evaluate(*this, context, line);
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
    const Evaluated evaluated = evaluate(*this, context, line);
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
    const Evaluated evaluated = evaluate(*this, context, line);
    switch (evaluated.result) {
    case Int:
    case Bottom:
        return evaluated.value.i != 0;
    case Float:
        return evaluated.value.f != 0.0f;
    default:
        execCtxMalformedExp(context, line);
    }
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
    }
    value.raw = 0;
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
