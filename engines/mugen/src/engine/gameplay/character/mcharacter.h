#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mreleaser.h"

#include <cstdint>

namespace Engine {

// One entry of the character table, loaded on demand and cached by use count.
struct MCharacter
{
    static constexpr int PathSize = 512;

    // Users of data; 0 with data set: loaded but idle.
    std::int32_t cacheCount = 0;
    // Given when cacheCount drops to 0; the idle entry with the smallest is purged first.
    std::int32_t releaseStamp = 0;
    MReleased<MCharacterData> data;
    char defFile[PathSize] = {};
    char folder[PathSize] = {};
    // Bit i: the DEF has the key "pal" i + 1.
    std::uint32_t availablePalettes = 0;
    // Bit i: palette i is not reserved.
    std::uint32_t freePalettes = 0;
    // From the select definition's line and the DEF, for the select screen and the ladder.
    char stage[PathSize] = {};
    char music[PathSize] = {};
    // The "boss" option minus 1; -1 without.
    std::int32_t bossIndex = -1;
    // 3 when the character's stage joins the stage list.
    std::int32_t includeStage = 0;
    std::int32_t cellIndex = -1;
    // The DEF's "pal.defaults", 1 to 12.
    std::int32_t palDefaults[4] = {};
    // The palette of each button a, b, c, x, y, z, then with start held.
    std::int32_t paletteKeymap[12] = {};
    // The "order" option minus 1, 0 to 29, or -1.
    std::int32_t orderIndex = 0;
    char introStoryboard[PathSize] = {};
    char endingStoryboard[PathSize] = {};

    // The 0-based palette of default i (0 to 3); an entry read without defaults has the
    // DEF's own, palette i.
    int defaultPalette(int i) const { return palDefaults[i] >= 1 && palDefaults[i] <= 12 ? palDefaults[i] - 1 : i; }
};

} // namespace Engine
