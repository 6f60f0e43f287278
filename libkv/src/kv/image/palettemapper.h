#pragma once

#include <cstdint>
#include <vector>

namespace KV {

// Enough slots of recent colours for the few colours of one picture.
constexpr int RecentSlotBits = 8;

// Maps colours onto a palette through `Search`, which gives a 32-bit colour's entry; runs of
// one colour cost one search. With slots for recent colours, a colour met before and kept in
// its slot costs none either.
template <typename Search>
class PaletteMapper
{
public:
    using Word = std::uint32_t;

    // 2^slotBits slots of recent colours, none when 0.
    PaletteMapper(Search search, int slotBits)
        : m_search(search), m_recent(slotBits > 0 ? std::size_t(1) << slotBits : 0), m_shift(32 - slotBits)
    {
    }
    unsigned char operator()(Word colour)
    {
        if (!m_valid || colour != m_last) {
            m_last = colour;
            m_index = m_recent.empty() ? m_search(colour) : recent(colour);
            m_valid = true;
        }
        return m_index;
    }

private:
    struct Slot
    {
        Word colour = 0;
        int index = -1; // none yet
    };

    unsigned char recent(Word colour)
    {
        Slot& slot = m_recent[(colour * 0x9E3779B1u) >> m_shift];
        if (slot.index < 0 || slot.colour != colour)
            slot = Slot{colour, m_search(colour)};
        return static_cast<unsigned char>(slot.index);
    }

    Search m_search;
    std::vector<Slot> m_recent;
    int m_shift;
    Word m_last = 0;
    unsigned char m_index = 0;
    bool m_valid = false;
};

} // namespace KV
