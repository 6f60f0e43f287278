/*
 * Stores fixed-size items in numbered slots and finds them by a pair key, first in a small cache
 * of recent hits, then in a hash index built over the slot records. insert picks a slot and claim
 * fills its record; claim and removeAt keep the index, the count and the used range m_first to
 * m_last in step, then empty the cache. resize builds the index anew from the slots. getFirst and
 * getNext walk the used range in slot order, not in key or insertion order.
 */
#include "mgroupedmap.h"

#include "engine/support/mmemory.h"

#include <cstdint>

namespace Engine {

namespace {

// This pair fills an unused cache entry, whose index is -1, so a search for the pair itself ends
// as not found in the cache as well as in indexLookup.
constexpr int EmptyGroup = 2147483647;
constexpr int EmptyNumber = -2147483647 - 1;

} // namespace

MGroupedMapRAW::MGroupedMapRAW(unsigned itemSize, unsigned capacity, unsigned growStep)
    : m_itemSize(itemSize), m_capacity(capacity), m_growStep(growStep)
{
    // The arrays have to arrive zeroed: used 0 marks a free slot and count 0 a free index entry.
    m_items = static_cast<unsigned char*>(MMemory::allocArray(capacity, itemSize));
    m_slots = static_cast<Slot*>(MMemory::allocArray(capacity, sizeof(Slot)));
    m_indexSize = indexSizeFor(capacity);
    m_index = static_cast<IndexEntry*>(MMemory::allocArray(m_indexSize, sizeof(IndexEntry)));
    resetCache();
}

MGroupedMapRAW::~MGroupedMapRAW()
{
    MMemory::free(m_items);
    MMemory::free(m_slots);
    MMemory::free(m_index);
}

int MGroupedMapRAW::find(int group, int number)
{
    if (m_count == 0)
        return -1;
    // The scan starts at the cursor, where the latest hit was stored, and so goes from newest to
    // oldest.
    for (int i = 0; i < m_cacheSize; ++i) {
        const CacheEntry& entry = m_cache[(m_cacheCursor + i) % m_cacheSize];
        if (entry.group == group && entry.number == number)
            return entry.index;
    }
    const IndexEntry* entry = indexLookup(group, number);
    if (!entry)
        return -1;
    // Stepping backwards, from 0 to 15, puts the new entry over the oldest one and in front for
    // the next scan. Misses are not cached.
    m_cacheCursor = m_cacheCursor == 0 ? m_cacheSize - 1 : m_cacheCursor - 1;
    m_cache[m_cacheCursor] = {group, number, entry->slot};
    return entry->slot;
}

int MGroupedMapRAW::insert(int group, int number)
{
    if (m_count == m_capacity) {
        // resize changes m_capacity, so the old value is saved: it is the number of the first new
        // slot. A full map of 64 slots claims slot 64.
        const unsigned oldCapacity = m_capacity;
        if (m_growStep == 0 || !resize(m_capacity + m_growStep))
            return -1;
        claim(oldCapacity, group, number);
        return int(oldCapacity);
    }
    const int index = firstFreeIndex();
    claim(unsigned(index), group, number);
    return index;
}

// With capacity 8 and slots 3 to 5 used, successive claims get 2, 1, 0, then 6 and 7. Gaps are
// searched only once the used range touches both ends.
int MGroupedMapRAW::firstFreeIndex() const
{
    if (m_count == m_capacity)
        return -1;
    if (m_count == 0)
        return 0;
    if (m_first > 0)
        return int(m_first - 1);
    if (m_last < m_capacity - 1)
        return int(m_last + 1);
    return lowestFree();
}

int MGroupedMapRAW::lowestFree() const
{
    for (unsigned i = m_first; i <= m_last; ++i)
        if (!m_slots[i].used)
            return int(i);
    return -1;
}

void MGroupedMapRAW::claim(unsigned index, int group, int number)
{
    Slot& slot = m_slots[index];
    slot.used = 1;
    // Later claims get higher numbers; neither removal nor clear starts the numbering over.
    slot.order = m_nextOrder++;
    slot.group = group;
    slot.number = number;
    indexAdd(group, number, int(index));
    // Must come before the count goes up, because growRange takes a count of 0 as the sign to
    // start a new range.
    growRange(index);
    ++m_count;
    resetCache();
}

void MGroupedMapRAW::growRange(unsigned index)
{
    if (m_count == 0) {
        m_first = m_last = index;
        return;
    }
    if (index < m_first)
        m_first = index;
    if (index > m_last)
        m_last = index;
}

void MGroupedMapRAW::removeAt(int index)
{
    if (index < 0 || unsigned(index) >= m_capacity || !m_slots[index].used)
        return;
    Slot& slot = m_slots[index];
    slot.used = 0;
    std::memset(m_items + std::size_t(index) * m_itemSize, 0, m_itemSize);
    --m_count;
    // The freed slot's record still holds its key, which the index needs here.
    indexRemove(slot.group, slot.number, index);
    if (m_count == 0) {
        m_first = m_last = 0;
    } else {
        // At least one used slot is left in the range, so both loops stop. With 2, 5 and 9 used,
        // removing 9 brings m_last down to 5.
        if (unsigned(index) == m_first)
            while (!m_slots[m_first].used)
                ++m_first;
        if (unsigned(index) == m_last)
            while (!m_slots[m_last].used)
                --m_last;
    }
    resetCache();
}

bool MGroupedMapRAW::resize(unsigned capacity)
{
    if (capacity == m_capacity)
        return true;
    const unsigned indexSize = indexSizeFor(capacity);
    auto* itemTable = static_cast<unsigned char*>(MMemory::allocArray(capacity, m_itemSize));
    auto* slotTable = static_cast<Slot*>(MMemory::allocArray(capacity, sizeof(Slot)));
    auto* table = static_cast<IndexEntry*>(MMemory::allocArray(indexSize, sizeof(IndexEntry)));
    // Nothing old is released until all three arrays exist, which is what leaves the map unchanged
    // on failure.
    if (!itemTable || !slotTable || !table) {
        MMemory::free(itemTable);
        MMemory::free(slotTable);
        MMemory::free(table);
        return false;
    }
    const unsigned kept = capacity < m_capacity ? capacity : m_capacity;
    if (kept > 0) {
        std::memcpy(itemTable, m_items, std::size_t(kept) * m_itemSize);
        std::memcpy(slotTable, m_slots, std::size_t(kept) * sizeof(Slot));
    }
    MMemory::free(m_items);
    MMemory::free(m_slots);
    MMemory::free(m_index);
    m_items = itemTable;
    m_slots = slotTable;
    m_index = table;
    m_indexSize = indexSize;
    m_capacity = capacity;
    // An entry's place depends on the index size, so the index cannot be copied over like the
    // slots.
    for (unsigned i = 0; i < kept; ++i)
        if (m_slots[i].used)
            indexAdd(m_slots[i].group, m_slots[i].number, int(i));
    return true;
}

void MGroupedMapRAW::clear()
{
    std::memset(m_slots, 0, std::size_t(m_capacity) * sizeof(Slot));
    std::memset(m_index, 0, std::size_t(m_indexSize) * sizeof(IndexEntry));
    m_count = 0;
    m_cursor = 0;
    m_first = 0;
    m_last = 0;
    resetCache();
}

void MGroupedMapRAW::resetCache()
{
    for (int i = 0; i < m_cacheSize; ++i)
        m_cache[i] = {EmptyGroup, EmptyNumber, -1};
    m_cacheCursor = 0;
}

void* MGroupedMapRAW::getFirst()
{
    if (m_count == 0)
        return nullptr;
    m_cursor = m_first;
    return rawItemAt(int(m_cursor));
}

// The search goes on from the cursor's number, whether or not that slot is still used. Items
// claimed below the cursor during a walk are not visited.
void* MGroupedMapRAW::getNext()
{
    for (unsigned i = m_cursor + 1; m_count > 0 && i <= m_last; ++i) {
        if (m_slots[i].used) {
            m_cursor = i;
            return rawItemAt(int(i));
        }
    }
    // Standing past the range makes a repeated call return null again.
    m_cursor = m_last + 1;
    return nullptr;
}

// The size is a power of two so that a mask can wrap positions, and the 64-bit product keeps the
// doubling from overflowing. Capacity 100 needs 200 entries and gets 256.
unsigned MGroupedMapRAW::indexSizeFor(unsigned capacity)
{
    unsigned size = 8;
    while (size < 2 * std::uint64_t(capacity) && size < (1u << 31))
        size *= 2;
    return size;
}

unsigned MGroupedMapRAW::indexHome(int group, int number) const
{
    // The casts to unsigned stop a negative number from spreading its sign bits over the group
    // half.
    const std::uint64_t key = std::uint64_t(std::uint32_t(group)) << 32 | std::uint32_t(number);
    // The low half of the product depends on number alone; the upper half takes in group too.
    return unsigned((key * 0x9E3779B97F4A7C15ull) >> 32) & (m_indexSize - 1);
}

MGroupedMapRAW::IndexEntry* MGroupedMapRAW::indexLookup(int group, int number) const
{
    if (group == EmptyGroup && number == EmptyNumber)
        return nullptr;
    // The probe ends at the first free entry, so a run of entries must never have a hole in it;
    // indexRemove sees to that.
    for (unsigned i = indexHome(group, number);; i = (i + 1) & (m_indexSize - 1)) {
        IndexEntry& entry = m_index[i];
        if (entry.count == 0)
            return nullptr;
        if (entry.group == group && entry.number == number)
            return &entry;
    }
}

// Equal keys share one entry. A key added at slot 7 and then at slot 2 has slot 2 and count 2.
void MGroupedMapRAW::indexAdd(int group, int number, int slot)
{
    for (unsigned i = indexHome(group, number);; i = (i + 1) & (m_indexSize - 1)) {
        IndexEntry& entry = m_index[i];
        if (entry.count == 0) {
            entry = {group, number, slot, 1};
            return;
        }
        if (entry.group == group && entry.number == number) {
            ++entry.count;
            if (slot < entry.slot)
                entry.slot = slot;
            return;
        }
    }
}

void MGroupedMapRAW::indexRemove(int group, int number, int slot)
{
    IndexEntry* entry = indexLookup(group, number);
    if (!entry)
        return;
    if (--entry->count > 0) {
        // Another slot carries the key: the lowest of the rest wins (duplicates are rare).
        if (entry->slot == slot) {
            // The removed slot was the lowest with this key, so the others can only lie above it.
            for (unsigned i = unsigned(slot) + 1; i <= m_last; ++i) {
                if (m_slots[i].used && m_slots[i].group == group && m_slots[i].number == number) {
                    entry->slot = int(i);
                    break;
                }
            }
        }
        return;
    }
    // Linear probing: pull back the entries of the probe run behind the hole.
    const unsigned mask = m_indexSize - 1;
    unsigned hole = unsigned(entry - m_index);
    for (unsigned i = (hole + 1) & mask; m_index[i].count != 0; i = (i + 1) & mask) {
        const unsigned home = indexHome(m_index[i].group, m_index[i].number);
        // An entry moves into the hole only if its home is not behind the hole, or lookups would
        // miss it. With hole 3, an entry at 5 with home 2 moves (3 >= 2), while one with home 4
        // stays (1 < 2). The mask keeps the distances right across the table's end.
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_index[hole] = m_index[i];
            hole = i;
        }
    }
    m_index[hole] = {0, 0, 0, 0};
}

} // namespace Engine
