#pragma once

#include "mugenglobal.h"

namespace Engine {

struct MCommand;

// One step of a command: a command key code (buttons 0x10 to 0x400, directions U 0x1000,
// F 0x2000, D 0x4000, B 0x8000, release 0x10000, hold 0x20000, four-way 0x40000, N 0x80000,
// the charge time / 4 in bits 22 to 31) and whether it must follow the step before it
// directly (">").
struct MCommandStep
{
    unsigned code;
    bool immediate;
};

// A player's recent command key codes with their ticks and hold times, and the matching of
// commands against them.
class MCommandProcessor
{
public:
    static constexpr int HistorySize = 128;

    // Appends an entry, dropping the oldest when the history is full.
    void insert(unsigned code, unsigned tick, unsigned holdTime);
    // Matching looks at the entries before this index.
    void setEnd(int end) { m_end = end & (HistorySize - 1); }
    int end() const { return m_end; }
    // Where the next entry goes.
    int next() const { return m_next; }
    // The code of the buttons and directions held now, which hold steps look at.
    void setHeldCode(unsigned code) { m_heldCode = code; }

    // Whether the command's steps have just been completed within its time; the tick of the
    // entry of its first step goes to tick when given.
    bool match(const MCommand& command, unsigned* tick) const;
    // Whether one step matches the entry at the index.
    bool matchKey(unsigned code, int index) const;

private:
    unsigned m_codes[HistorySize] = {};
    unsigned m_ticks[HistorySize] = {};
    unsigned m_holdTimes[HistorySize] = {};
    int m_oldest = 0;
    int m_next = 0;
    int m_end = 0;
    unsigned m_heldCode = 0;
};

} // namespace Engine
