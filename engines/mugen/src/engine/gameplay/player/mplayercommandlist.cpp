/*
 * Swaps the command table reported to a debug observer, withdrawing the old rows by their stored
 * count before the new table is counted.
 */
#include "engine/gameplay/player/mplayercommandlist.h"

#include "engine/gameplay/character/mcommands.h"

namespace Engine {

void MPlayerCommandList::show(const MCommands* commands)
{
    if (commands == m_commands)
        return;
    const bool observed = m_observer != nullptr;
    if (observed)
        removeAll();
    m_commands = commands;
    if (observed)
        addAll();
}

void MPlayerCommandList::removeAll()
{
    if (m_reported > 0)
        itemRemoved(0, m_reported);
    // Zeroed so that a second removal reports nothing.
    m_reported = 0;
}

void MPlayerCommandList::addAll()
{
    m_reported = m_commands ? int(m_commands->count) : 0;
    if (m_reported > 0)
        itemAdded(0, 0, m_reported);
}

} // namespace Engine
