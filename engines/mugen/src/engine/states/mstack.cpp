/*
 * Holds the one evaluation stack, which starts empty with zeroed cells, and the fatal path taken
 * when a push finds it full.
 */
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

void MStack::overflow()
{
    std::snprintf(g_lastError, sizeof g_lastError, "%s", "Expression stack overflow.");
    criticalError();
}

} // namespace Engine
