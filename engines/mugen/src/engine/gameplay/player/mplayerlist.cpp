/*
 * Owns the player records by slot and keeps count, first and last in step as slots go in and out
 * of use. Each change is reported to the debug observer as one row.
 */
#include "engine/gameplay/player/mplayerlist.h"

#include "engine/gameplay/player/mplayer.h"

#include <algorithm>

namespace Engine {

void MPlayerList::setSlot(int slot, MPlayer* player)
{
    if (slot < 1 || slot > MaxSlots)
        return;
    // The old record leaves use while it is still in the slot, so that count, first and last stop
    // covering it before it is released.
    if (m_slots[slot] && m_slots[slot]->active)
        usePlayer(slot, false);
    m_slots[slot].reset(player);
    if (player)
        player->slot = slot;
}

void MPlayerList::clearSlot(int slot)
{
    setSlot(slot, nullptr);
}

int MPlayerList::rowOf(int slot) const
{
    int row = 0;
    for (int other = first; other > 0 && other < slot; ++other)
        row += m_slots[other] && m_slots[other]->active ? 1 : 0;
    return row;
}

void MPlayerList::usePlayer(int slot, bool used)
{
    MPlayer* player = at(slot);
    if (!player || player->active == used)
        return;
    if (used) {
        if (count == 0) {
            first = last = slot;
        } else {
            first = std::min(first, slot);
            last = std::max(last, slot);
        }
        player->active = true;
        ++count;
        itemAdded(rowOf(slot), slot, 1);
        return;
    }
    // The row is worked out before the slot turns inactive or first moves; with slots 1, 3 and 5
    // used, slot 5 is row 2.
    itemRemoved(rowOf(slot), 1);
    player->active = false;
    --count;
    if (count == 0) {
        first = 0;
        last = -1;
        return;
    }
    while (first <= last && !(m_slots[first] && m_slots[first]->active))
        ++first;
    while (last >= first && !(m_slots[last] && m_slots[last]->active))
        --last;
}

void MPlayerList::removeAll()
{
    if (count > 0)
        itemRemoved(0, count);
}

void MPlayerList::addAll()
{
    int row = 0;
    for (int slot = 1; slot <= MaxSlots; ++slot) {
        if (m_slots[slot] && m_slots[slot]->active)
            itemAdded(row++, slot, 1);
    }
}

} // namespace Engine
