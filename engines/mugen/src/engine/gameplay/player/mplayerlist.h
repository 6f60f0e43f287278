#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebuglist.h"
#include "engine/gameplay/character/mreleaser.h"

#include <cstdint>

namespace Engine {

class MPlayer;

// The player table: slots 1 to 4 hold both teams' players, the slots after them the
// helpers. Every slot keeps its record for the whole match, used or not; the debugger sees
// one row per used slot, in slot order.
class MPlayerList : public MDebugList
{
public:
    static constexpr int MaxSlots = 64;

    // Marks a slot (1-based) used or free, keeping count, first and last.
    void usePlayer(int slot, bool used);
    void removeAll() override;
    void addAll() override;

    // The slot's record (1-based), null outside 1 to MaxSlots or when empty. Inline, since
    // the redirections look through the slots on every evaluation.
    MPlayer* at(int slot) const { return slot < 1 || slot > MaxSlots ? nullptr : m_slots[slot].get(); }
    // Takes ownership of the record for the slot; the old one is released.
    void setSlot(int slot, MPlayer* player);
    // Releases the slot's record.
    void clearSlot(int slot);

    std::int32_t count = 0;
    // With no used slot first is 0 and last -1.
    std::int32_t first = 0;
    std::int32_t last = -1;
    // HelperMax + 4.
    std::int32_t slotCount = 4;

private:
    int rowOf(int slot) const;

    MReleased<MPlayer> m_slots[MaxSlots + 1];
};

} // namespace Engine
