#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"

#include <cstdint>

namespace Engine {

class MSprites;

// Sprites whose palette is the source are drawn with the destination.
struct MPaletteRemapInfo
{
    std::int32_t sourceGroup = 0;
    std::int32_t sourceNumber = 0;
    std::int32_t destinationGroup = 0;
    std::int32_t destinationNumber = 0;
};

// The same four values watched by the debugger.
struct MDebugPaletteRemapInfo
{
    MDebugPaletteRemapInfo& operator=(const MPaletteRemapInfo& info);

    MWatched<std::int32_t> sourceGroup;
    MWatched<std::int32_t> sourceNumber;
    MWatched<std::int32_t> destinationGroup;
    MWatched<std::int32_t> destinationNumber;
};

// A player's palette remapping: at most 8 entries, none mapping a palette to itself or to
// destination group -1.
class MPaletteRemapTable
{
public:
    static constexpr int Capacity = 8;

    // Changes the source's entry, or adds one; false with 8 entries in use and none for the
    // source.
    bool remap(const MPaletteRemapInfo& info);
    // The own palette of a helper or an effect: group -1 copies `from`, else the named
    // palette of `sprites` stands for palette -1,0; false when the sprites have no such one.
    bool takeOwnPalette(const MPaletteRemapTable& from, const MSprites* sprites, int group, int number);

    std::int32_t m_entryCount = 0;
    MDebugPaletteRemapInfo m_entries[Capacity];
};

} // namespace Engine
