#include "mstack.h"

#include "engine/support/criticalerror.h"

#include <cstdio>

namespace Engine {

MStack s_stack;

MStack::MStack() : m_top(-1)
{
    for (MInstructionValue& cell : m_cells)
        cell.raw = 0;
    for (MInstructionScope::Result& result : m_results)
        result = MInstructionScope::None;
}

void MStack::push(MInstructionValue value, MInstructionScope::Result result)
{
    if (m_top >= Size - 1) {
        std::snprintf(g_lastError, sizeof g_lastError, "%s", "Expression stack overflow.");
        criticalError();
    }
    ++m_top;
    m_cells[m_top] = value;
    m_results[m_top] = result;
}

void MStack::pushInt(int value, MInstructionScope::Result result)
{
    MInstructionValue cell;
    cell.raw = 0;
    cell.i = value;
    push(cell, result);
}

void MStack::pushFloat(float value)
{
    MInstructionValue cell;
    cell.raw = 0;
    cell.f = value;
    push(cell, MInstructionScope::Float);
}

} // namespace Engine
