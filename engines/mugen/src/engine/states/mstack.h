#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

// The evaluation stack shared by every evaluation, nested ones included: 128 cells with
// their result kinds. A push onto a full stack ends the emulation with "Expression stack
// overflow.".
class MStack
{
public:
    static constexpr int Size = 128;
    MStack();
    void push(MInstructionValue value, MInstructionScope::Result result)
    {
        if (m_top >= Size - 1)
            overflow();
        ++m_top;
        m_cells[m_top] = value;
        m_results[m_top] = result;
    }
    void pushInt(int value, MInstructionScope::Result result = MInstructionScope::Int)
    {
        MInstructionValue cell;
        cell.raw = 0;
        cell.i = value;
        push(cell, result);
    }
    void pushFloat(float value)
    {
        MInstructionValue cell;
        cell.raw = 0;
        cell.f = value;
        push(cell, MInstructionScope::Float);
    }
    void pushBottom() { pushInt(0, MInstructionScope::Bottom); }
    // The caller has checked depth() first.
    MInstructionValue pop(MInstructionScope::Result& result)
    {
        result = m_results[m_top];
        return m_cells[m_top--];
    }
    int top() const { return m_top; }
    int depth() const { return m_top + 1; }
    // The cells and their results, for the evaluator, which keeps the top in a local while it
    // runs a program's literals and operators and sets it back before a trigger or anything
    // else uses the stack.
    MInstructionValue* cells() { return m_cells; }
    MInstructionScope::Result* results() { return m_results; }
    void setTop(int top) { m_top = top; }
    // A push with every cell in use: "Expression stack overflow.", then the critical-error
    // path.
    [[noreturn]] static void overflow();
    // Drops every cell: the outermost evaluation starts from an empty stack, so cells left by
    // a run that ended on the critical-error path cannot pile up.
    void reset() { m_top = -1; }
private:
    MInstructionValue m_cells[Size];
    MInstructionScope::Result m_results[Size];
    int m_top;
};

extern MStack s_stack;

} // namespace Engine
