#pragma once

#include "mugenglobal.h"

#include <QVector>
#include <QRgb>

#include <array>
#include <cstdint>

namespace Engine {

class MPalFXInfo;

// The painter's colour tables of the palettes and palette effects drawn lately: a sprite whose
// colours and effect were drawn before takes their table (shared, not copied) instead of a
// pass over 256 colours.
class QtEffectTables
{
public:
    // How the colours come: as the palette arrays hold them (red in the low byte), or as Qt's
    // (a palette bitmap's line).
    enum Order { RedLow, QtOrder };
    // Computes the table of `count` colours (red in the low byte) under the effect, entries
    // past them transparent black.
    using Compute = void (*)(const std::uint32_t* colors, unsigned count, const MPalFXInfo& effect, bool invertAdds,
                             QRgb* table);
    // The table, by `compute` when the colours and the effect are not among the recent ones.
    const QVector<QRgb>& table(const std::uint32_t* colors, unsigned count, Order order, const MPalFXInfo& effect,
                               bool invertAdds, Compute compute);
    // Red and blue change places, the other channels stay: from one order to the other.
    static std::uint32_t swapRedBlue(std::uint32_t c) { return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | ((c >> 16) & 0xFFu); }

private:
    static constexpr int Recent = 16;
    struct Entry
    {
        std::uint32_t colors[256];
        unsigned count = 0;
        // Colour balance, adds, multipliers, the invert flag and the order.
        std::int32_t effect[9] = {};
        QVector<QRgb> table;
        std::uint64_t lastUse = 0;
    };

    std::array<Entry, Recent> m_entries;
    std::uint64_t m_clock = 0;
};

} // namespace Engine
