/*
 * Computes the triggers that need no player or game data, and manages the memory of compiled
 * triggers. executePureTrigger takes arguments from the shared stack s_stack and leaves one result
 * there, while functionValue does the one-argument maths on plain values and can be used without
 * the stack. A bottom argument normally makes the result bottom, and so does maths outside its
 * domain, with a warning. Cond is the exception that runs its own nested programs instead of
 * popping arguments. Cloning and releasing follow the same ownership of a trigger's data block.
 */
#include "mtrigger.h"

#include "engine/states/expressioncompiler.h"
#include "engine/states/mstack.h"
#include "engine/states/mstatebindings.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mmemory.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

using Result = MInstructionScope::Result;
using Context = MInstructionScope::ExecContext;

using Argument = MTriggerArgument;

bool anyBottom(const Argument* arguments, int count)
{
    for (int i = 0; i < count; ++i) {
        if (arguments[i].result == MInstructionScope::Bottom)
            return true;
    }
    return false;
}

void pushArgument(const Argument& argument) { s_stack.push(argument.value, argument.result); }

void ifElse(const Argument* a)
{
    // The value is a union, so the result kind decides which member is tested.
    const bool condition = a[0].isFloat() ? a[0].value.f != 0.0f : a[0].value.i != 0;
    pushArgument(condition ? a[1] : a[2]);
}

// The first argument is the base: 2 and 8 give ln 8 / ln 2, which is 3. Base 1 is refused because
// its logarithm is 0 and would be a divisor.
void logarithm(const Context& context, const Argument* a)
{
    const float base = a[0].asFloat();
    const float value = a[1].asFloat();
    if (value <= 0.0f || base <= 0.0f || base == 1.0f) {
        context.warn("took log with non-positive base or argument.");
        s_stack.pushBottom();
        return;
    }
    s_stack.pushFloat(std::log(value) / std::log(base));
}

Argument function(const Context& context, int id, const Argument& a)
{
    const float x = a.asFloat();
    switch (id) {
    case TrigSin:
        return Argument::ofFloat(std::sin(x));
    case TrigCos:
        return Argument::ofFloat(std::cos(x));
    case TrigTan:
        return Argument::ofFloat(std::tan(x));
    case TrigAsin:
    case TrigAcos:
        // Arcsine and arccosine are defined only from -1 to 1, so anything beyond gives bottom
        // instead of a NaN.
        if (x < -1.0f || x > 1.0f) {
            context.warn(id == TrigAsin ? "asin argument out of range" : "acos argument out of range");
            return Argument::bottom();
        }
        return Argument::ofFloat(id == TrigAsin ? std::asin(x) : std::acos(x));
    case TrigAtan:
        return Argument::ofFloat(std::atan(x));
    case TrigExp:
        return Argument::ofFloat(std::exp(x));
    default: // TrigLn
        if (x <= 0.0f) {
            context.warn("took ln of a non-positive number");
            return Argument::bottom();
        }
        return Argument::ofFloat(std::log(x));
    }
}

// Floor and Ceil of a float: NaN has no integer, and values from 2^31 up are clamped.
Argument rounding(const Context& context, int id, const Argument& a)
{
    // An integer is already rounded and passes through unchanged.
    if (!a.isFloat())
        return Argument::ofInt(a.value.i);
    const float x = id == TrigFloor ? std::floor(a.value.f) : std::ceil(a.value.f);
    if (std::isnan(x))
        return Argument::bottom();
    // The limit is 2^31 because a float cannot hold 2147483647 exactly. Clamping comes before the
    // cast, since converting an out-of-range float to int is undefined.
    if (x >= 2147483648.0f) {
        context.warn(id == TrigFloor ? "Floor() result clamped to INT_MAX" : "Ceil() result clamped to INT_MAX");
        return Argument::ofInt(2147483647);
    }
    // -2^31 itself fits an int, so only values below it are clamped.
    if (x < -2147483648.0f) {
        context.warn(id == TrigFloor ? "Floor() result clamped to INT_MIN" : "Ceil() result clamped to INT_MIN");
        return Argument::ofInt(INT32_MIN);
    }
    return Argument::ofInt(int(x));
}

// Runs Cond's condition and then only the branch it selects.
void cond(const MTrigger& trigger, const Context& context, const MLineInfo* line)
{
    const MInstructionScope* scopes = trigger.condScopes();
    int i = 0;
    float f = 0.0f;
    bool selectThen = false;
    // The nested run hands its value back through i or f according to the returned kind. A bottom
    // condition ends here and neither branch runs; a condition without a value counts as false.
    switch (scopes[0].execute(context, i, f, line)) {
    case MInstructionScope::Int:
        selectThen = i != 0;
        break;
    case MInstructionScope::Float:
        selectThen = f != 0.0f;
        break;
    case MInstructionScope::Bottom:
        s_stack.pushBottom();
        return;
    default:
        context.warn("COND condition couldn't be evaluated; assuming False -- engine's fault");
        break;
    }
    // Slot 1 is the then branch and slot 2 the else branch. Whatever the branch returns, exactly
    // one cell is pushed, so the enclosing expression finds its value.
    switch (scopes[selectThen ? 1 : 2].execute(context, i, f, line)) {
    case MInstructionScope::Int:
        s_stack.pushInt(i);
        break;
    case MInstructionScope::Float:
        s_stack.pushFloat(f);
        break;
    case MInstructionScope::Bottom:
        context.warn("COND evaluation caused an error; returning bottom -- engine's fault");
        s_stack.pushBottom();
        break;
    default:
        s_stack.pushBottom();
        break;
    }
}

} // namespace

// Returns true once the trigger's result is on the stack. False means the id is not handled here
// and the stack is untouched, so another handler can still pop the arguments.
bool executePureTrigger(const MTrigger& trigger, const MInstructionScope::ExecContext& context, const MLineInfo* line)
{
    const int id = trigger.id;
    Argument a[3];
    switch (id) {
    case TrigPi:
        s_stack.pushFloat(3.1415927f);
        return true;
    case TrigE:
        s_stack.pushFloat(2.7182817f);
        return true;
    case TrigCond:
        cond(trigger, context, line);
        return true;
    case TrigIfElse:
    case TrigLog: {
        const int count = MTrigger::argumentCount(id);
        popTriggerArguments(a, count);
        // A bottom in any position spoils the result, even in the IfElse branch that would not be
        // chosen.
        if (anyBottom(a, count))
            s_stack.pushBottom();
        else if (id == TrigIfElse)
            ifElse(a);
        else
            logarithm(context, a);
        return true;
    }
    default:
        break;
    }
    // The test relies on the one-argument functions having consecutive ids from TrigSin to
    // TrigCeil.
    if (id < TrigSin || id > TrigCeil)
        return false;
    popTriggerArguments(a, 1);
    functionValue(context, id, a[0]).push();
    return true;
}

MTriggerArgument functionValue(const MInstructionScope::ExecContext& context, int id, const MTriggerArgument& argument)
{
    // Abs goes first, so absoluteValue receives bottom arguments too and must deal with them
    // itself.
    if (id == TrigAbs)
        return absoluteValue(argument);
    if (argument.result == MInstructionScope::Bottom)
        return Argument::bottom();
    if (id == TrigFloor || id == TrigCeil)
        return rounding(context, id, argument);
    return function(context, id, argument);
}

void triggerArgumentsMissing()
{
    std::snprintf(g_lastError, sizeof g_lastError, "%s", "Fatal: Expression stack underflow.");
    criticalError();
}

// Frees the trigger itself as well, so the object must come from MMemory and must not be used
// after the call.
void MTrigger::release()
{
    if (data) {
        // Cond's data block holds three scopes with contents of their own, which have to go before
        // the block.
        if (id == TrigCond) {
            for (int i = 0; i < 3; ++i)
                condScopes()[i].destroy();
        }
        MMemory::free(data);
    }
    redirectionArgument.destroy();
    MMemory::free(this);
}

// Makes a deep copy that can be released independently of the original.
MTrigger* MTrigger::clone() const
{
    auto* copy = static_cast<MTrigger*>(MMemory::allocArray(1, sizeof(MTrigger)));
    if (!copy) {
        std::snprintf(g_lastError, sizeof g_lastError, "%s", "Uh-oh. Alloc error");
        criticalError();
    }
    // The byte copy brings over the plain fields but leaves the redirection argument and data
    // pointing at the original's memory. Both are replaced below; otherwise releasing the two
    // triggers would free the same blocks twice.
    std::memcpy(static_cast<void*>(copy), this, sizeof(MTrigger));
    cloneInstructionScope(copy->redirectionArgument, redirectionArgument);
    if (!data)
        return copy;
    if (isStringTrigger()) {
        const std::size_t length = std::strlen(text()) + 1;
        copy->data = MMemory::alloc(length);
        if (!copy->data) {
            std::snprintf(g_lastError, sizeof g_lastError, "%s", "Uh-oh. Alloc error");
            criticalError();
        }
        std::memcpy(copy->data, data, length);
    } else if (id == TrigCond) {
        auto* scopes = static_cast<MInstructionScope*>(MMemory::allocArray(3, sizeof(MInstructionScope)));
        if (!scopes) {
            std::snprintf(g_lastError, sizeof g_lastError, "%s", "Out of memory while attempting trigcpy");
            criticalError();
        }
        for (int i = 0; i < 3; ++i)
            cloneInstructionScope(scopes[i], condScopes()[i]);
        copy->data = scopes;
    } else {
        // Only string triggers and Cond may own data. A new kind of data block needs a branch
        // here, and one in release() if it holds further allocations.
        std::snprintf(g_lastError, sizeof g_lastError, "%s", "Unrecognized trigger data block -- engine's fault");
        criticalError();
    }
    return copy;
}

void computeNoTrigger(const MTrigger& trigger)
{
    Argument arguments[3];
    // The arguments are popped although unused, so that the stack ends with one value in their
    // place, as after a working trigger.
    popTriggerArguments(arguments, MTrigger::argumentCount(trigger.id));
    s_stack.pushBottom();
}

void missingTrigger(int id)
{
    stateError("Missing trigger code %i\n", id);
    criticalError();
}

} // namespace Engine
