#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebuglist.h"
#include "engine/support/mgroupedmap.h"

#include <new>
#include <utility>

namespace Engine {

// A grouped map of T that the debugger can observe. Items are constructed in their zeroed
// slot and destroyed when removed, cleared or with the map. A growing map moves its items as
// bytes, so types with watched fields (whose debugger records point at them) take growth 0.
// Insertions are reported by the code that inserts; removals by the map.
template <typename T>
class MDebugGroupedMap : private MGroupedMapRAW, public MDebugList
{
public:
    MDebugGroupedMap(unsigned capacity, unsigned growStep) : MGroupedMapRAW(sizeof(T), capacity, growStep) {}
    // Reports every used item removed before destroying them.
    ~MDebugGroupedMap() override { clear(); }

    using MGroupedMapRAW::capacity;
    using MGroupedMapRAW::count;
    using MGroupedMapRAW::find;
    using MGroupedMapRAW::isValid;
    using MGroupedMapRAW::slotAt;

    // The item of a used slot, or null.
    T* itemAt(int index) const
    {
        const Slot* slot = slotAt(index);
        return slot && slot->used ? static_cast<T*>(rawItemAt(index)) : nullptr;
    }
    // The slot that took value under the key, or -1 when the map is full.
    int emplace(int group, int number, T&& value)
    {
        const int index = insert(group, number);
        if (index >= 0)
            new (rawItemAt(index)) T(std::move(value));
        return index;
    }
    // Destroys a used item and frees its slot; the caller reports the removed row.
    void removeAt(int index)
    {
        if (T* item = itemAt(index)) {
            item->~T();
            MGroupedMapRAW::removeAt(index);
        }
    }
    // Reports every used item removed, then destroys them.
    void clear()
    {
        removeAll();
        for (T* item = getFirst(); item; item = getNext())
            item->~T();
        MGroupedMapRAW::clear();
    }
    T* getFirst() { return static_cast<T*>(MGroupedMapRAW::getFirst()); }
    T* getNext() { return static_cast<T*>(MGroupedMapRAW::getNext()); }

    void removeAll() override
    {
        if (count() > 0)
            itemRemoved(0, int(count()));
    }
    // One added row per used slot, rows counted over used slots in slot order.
    void addAll() override
    {
        int row = 0;
        for (unsigned index = 0; index < capacity(); ++index) {
            const Slot* slot = slotAt(int(index));
            if (slot && slot->used)
                itemAdded(row++, int(index), 1);
        }
    }
};

} // namespace Engine
