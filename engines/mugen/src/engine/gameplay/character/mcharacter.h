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
};

} // namespace Engine
