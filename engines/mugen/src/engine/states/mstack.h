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
    void push(MInstructionValue value, MInstructionScope::Result result);
    void pushInt(int value, MInstructionScope::Result result = MInstructionScope::Int);
    void pushFloat(float value);
    void pushBottom() { pushInt(0, MInstructionScope::Bottom); }
    // The caller has checked depth() first.
    MInstructionValue pop(MInstructionScope::Result& result)
    {
        result = m_results[m_top];
        return m_cells[m_top--];
    }
    int top() const { return m_top; }
    int depth() const { return m_top + 1; }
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
