/*
 * Keeps a short list of palette replacements, looked up by source group and number. A change
 * updates or appends an entry and then closes the gaps left by entries that no longer replace
 * anything, so the used entries always come first.
 */
#include "mpaletteremaptable.h"

#include "engine/platform/msprites.h"

namespace Engine {

MDebugPaletteRemapInfo& MDebugPaletteRemapInfo::operator=(const MPaletteRemapInfo& info)
{
    sourceGroup = info.sourceGroup;
    sourceNumber = info.sourceNumber;
    destinationGroup = info.destinationGroup;
    destinationNumber = info.destinationNumber;
    return *this;
}

bool MPaletteRemapTable::remap(const MPaletteRemapInfo& info)
{
    // An existing entry changes even in a full table.
    int found = -1;
    for (int i = 0; i < m_entryCount; ++i) {
        // remap adds a source only when this search fails, so one match is enough.
        if (m_entries[i].sourceGroup == info.sourceGroup && m_entries[i].sourceNumber == info.sourceNumber) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        m_entries[found].destinationGroup = info.destinationGroup;
        m_entries[found].destinationNumber = info.destinationNumber;
    } else if (m_entryCount == Capacity) {
        return false;
    } else {
        // A mapping to itself is added too and removed again below, so it needs a free entry.
        m_entries[m_entryCount++] = info;
    }
    // Compaction keeps the order. With three entries, mapping the second to itself moves the third
    // to position 1 and leaves a count of 2; destination group -1 removes an entry the same way.
    int kept = 0;
    for (int i = 0; i < m_entryCount; ++i) {
        const MDebugPaletteRemapInfo& e = m_entries[i];
        const bool identity = e.destinationGroup == e.sourceGroup && e.destinationNumber == e.sourceNumber;
        if (identity || e.destinationGroup == -1)
            continue;
        if (kept != i) {
            const MPaletteRemapInfo moved{e.sourceGroup, e.sourceNumber, e.destinationGroup, e.destinationNumber};
            m_entries[kept] = moved;
        }
        ++kept;
    }
    m_entryCount = kept;
    return true;
}

bool MPaletteRemapTable::takeOwnPalette(const MPaletteRemapTable& from, const MSprites* sprites, int group,
                                         int number)
{
    if (group == -1) {
        *this = from;
        return true;
    }
    // Checked first, so that the table is not pointed at a palette the sprites lack.
    if (!sprites || !sprites->hasPalette(group, number))
        return false;
    // Other entries stay, and a later call replaces the destination of -1,0.
    remap(MPaletteRemapInfo{-1, 0, group, number});
    return true;
}

} // namespace Engine
