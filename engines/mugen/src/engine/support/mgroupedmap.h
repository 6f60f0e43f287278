#pragma once

#include "mugenglobal.h"

#include <cstring>
#include <type_traits>

namespace Engine {

// Fixed-size items keyed by (group, number) in numbered slots that never move. Several items
// may carry one key; lookups give the lowest used slot of the key. The key
// (2147483647, -2147483648) is never found. A map whose arrays failed to allocate is not
// isValid(); its creator destroys it. One iteration at a time: getFirst and getNext share
// the map's cursor, and removing the item just returned does not disturb it.
class MGroupedMapRAW
{
public:
    struct Slot
    {
        unsigned char used;
        int order;
        int group;
        int number;
    };

    MGroupedMapRAW(unsigned itemSize, unsigned capacity, unsigned growStep);
    virtual ~MGroupedMapRAW();
    MGroupedMapRAW(const MGroupedMapRAW&) = delete;
    MGroupedMapRAW& operator=(const MGroupedMapRAW&) = delete;

    bool isValid() const { return m_items && m_slots && m_index; }
    unsigned count() const { return m_count; }
    unsigned capacity() const { return m_capacity; }
    // The slot the iteration stands at.
    unsigned cursor() const { return m_cursor; }
    // The slot's record, or null outside 0 to capacity - 1.
    const Slot* slotAt(int index) const
    {
        if (index < 0 || unsigned(index) >= m_capacity)
            return nullptr;
        return &m_slots[index];
    }

    // The lowest used slot of the key, or -1.
    int find(int group, int number);
    // The slot claimed for the key, or -1 when the map is full and cannot grow. The first
    // free slot before every used one wins, then the one after them, then the lowest gap.
    int insert(int group, int number);
    // Frees a used slot and zeroes its item; anything else changes nothing.
    void removeAt(int index);
    // The capacity changed with slots and items kept; false (the map unchanged) when memory
    // runs out. Shrinking below a used slot is the caller's fault.
    bool resize(unsigned capacity);
    // Frees every slot; the items keep their bytes.
    void clear();
    void resetCache();
    void* getFirst();
    void* getNext();
    // The slot insert would claim without growing, or -1.
    int firstFreeIndex() const;

protected:
    void* rawItemAt(int index) const
    {
        if (index < 0 || unsigned(index) >= m_capacity)
            return nullptr;
        return m_items + std::size_t(index) * m_itemSize;
    }

private:
    struct CacheEntry
    {
        int group;
        int number;
        int index;
    };
    // One key of the index: its lowest used slot and how many slots carry it.
    struct IndexEntry
    {
        int group;
        int number;
        int slot;
        unsigned count;
    };
    static constexpr int CacheSize = 16;

    void claim(unsigned index, int group, int number);
    void growRange(unsigned index);
    int lowestFree() const;
    // The index: an open-addressed table of at least twice the capacity, so a miss costs a
    // few probes instead of a scan of the used range.
    static unsigned indexSizeFor(unsigned capacity);
    unsigned indexHome(int group, int number) const;
    IndexEntry* indexLookup(int group, int number) const;
    void indexAdd(int group, int number, int slot);
    void indexRemove(int group, int number, int slot);

    unsigned m_itemSize;
    unsigned m_count = 0;
    unsigned m_capacity;
    unsigned m_growStep;
    int m_nextOrder = 0;
    unsigned char* m_items = nullptr;
    Slot* m_slots = nullptr;
    unsigned m_cursor = 0;
    unsigned m_first = 0;
    unsigned m_last = 0;
    CacheEntry m_cache[CacheSize];
    int m_cacheSize = CacheSize;
    int m_cacheCursor = 0;
    IndexEntry* m_index = nullptr;
    unsigned m_indexSize = 0;
};

// The map over items of type T, which it copies as bytes and never constructs or destroys.
template <typename T>
class MGroupedMap : public MGroupedMapRAW
{
    static_assert(std::is_trivially_copyable<T>::value, "grouped-map items are plain data");

public:
    MGroupedMap(unsigned capacity, unsigned growStep) : MGroupedMapRAW(sizeof(T), capacity, growStep) {}

    // The item of a slot, or null outside 0 to capacity - 1.
    T* itemAt(int index) const { return static_cast<T*>(rawItemAt(index)); }
    // The slot that took a copy of value under the key, or -1.
    int add(int group, int number, const T& value)
    {
        const int index = insert(group, number);
        if (index >= 0)
            std::memcpy(static_cast<void*>(itemAt(index)), &value, sizeof(T));
        return index;
    }
    T* getFirst() { return static_cast<T*>(MGroupedMapRAW::getFirst()); }
    T* getNext() { return static_cast<T*>(MGroupedMapRAW::getNext()); }
};

} // namespace Engine
