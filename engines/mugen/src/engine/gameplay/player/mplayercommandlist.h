#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebuglist.h"

namespace Engine {

class MCommands;

// The command table a player reads, as the debugger shows it: one entry per command, whose
// index is its position in the table. Players of one character share the table, so each
// player keeps a list of its own.
class MPlayerCommandList : public MDebugList
{
public:
    // Shows that table: the entries of the old one are reported removed, the new ones added.
    void show(const MCommands* commands);
    const MCommands* shown() const { return m_commands; }

    void removeAll() override;
    void addAll() override;

private:
    const MCommands* m_commands = nullptr;
    // Entries the observer holds.
    int m_reported = 0;
};

} // namespace Engine
