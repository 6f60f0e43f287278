/*
 * Hands out 256-entry colour tables for a set of colours under a palette effect, reusing one of a
 * few remembered tables where it can. A lookup compares the colours, their count and a nine-number
 * key with those of the entries; on a miss the entry used longest ago is overwritten and the
 * caller's compute function fills its table.
 */
#include "qteffecttables.h"

#include "engine/platform/mpalfxinfo.h"

#include <algorithm>
#include <cstring>

namespace Engine {

const QVector<QRgb>& QtEffectTables::table(const std::uint32_t* colors, unsigned count, Order order,
                                           const MPalFXInfo& effect, bool invertAdds, Compute compute)
{
    count = colors ? std::min(count, 256u) : 0;
    const std::int32_t key[9] = {effect.color, effect.addR, effect.addG, effect.addB, effect.mulR,
                                 effect.mulG,  effect.mulB, invertAdds ? 1 : 0,   order};
    ++m_clock;
    Entry* oldest = &m_entries[0];
    for (Entry& entry : m_entries) {
        // An empty table marks a slot not yet filled, so its zeroed count and key cannot pass for
        // a match.
        if (!entry.table.isEmpty() && entry.count == count && std::memcmp(entry.effect, key, sizeof key) == 0
            && (count == 0 || std::memcmp(entry.colors, colors, count * sizeof *colors) == 0)) {
            entry.lastUse = m_clock;
            return entry.table;
        }
        if (entry.lastUse < oldest->lastUse)
            oldest = &entry;
    }
    Entry& entry = *oldest;
    if (count)
        std::memcpy(entry.colors, colors, count * sizeof *colors);
    entry.count = count;
    std::memcpy(entry.effect, key, sizeof key);
    entry.lastUse = m_clock;
    std::uint32_t redLow[256];
    // The key keeps the colours as they came; the conversion is needed for compute, which reads
    // red from the low byte.
    if (order == QtOrder) {
        for (unsigned i = 0; i < count; ++i)
            redLow[i] = swapRedBlue(colors[i]);
        colors = redLow;
    }
    // A table still shared with an image is left to it.
    entry.table = QVector<QRgb>(256);
    compute(colors, count, effect, invertAdds, entry.table.data());
    return entry.table;
}

} // namespace Engine
