#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/mcharacter.h"
#include "engine/gameplay/character/mcharacterprecache.h"

#include <cstdint>
#include <memory>

namespace Engine {

// The characters the select screen offers, with the project's own character at index
// count, the order of the arcade opponents and the palette reservations.
class MCharacters
{
public:
    static constexpr std::int32_t Capacity = 32;
    static constexpr int PaletteCount = 12;
    // The most characters one match of the order gives.
    static constexpr int MatchCharsMax = 16;

    // Allocates the table; false without memory.
    bool init();
    // The palette taken for entry index: pal, its twin of the other button half, the lowest
    // free one, else 0.
    int reservePalette(int index, int pal);
    void unreservePalette(int index, int pal);
    // The opposing team's character indexes of the current (or next) match into out, which
    // holds MatchCharsMax; how many. None when no side is human.
    int currMatchOrder(int* out, bool next) const;
    // The match-order entries the current match takes.
    int nextMatchOrder() const;
    // Queues the opponents of the current (or next) match on the pre-cache.
    void enqueueMatchChars(bool next);
    // A select-definition reference into the folder and DEF name (buffers of PathSize).
    static void defFilePaths(const char* ref, char* folder, char* file);

    MCharacter* entry(int index) const;

    std::unique_ptr<MCharacter[]> chars;
    std::int32_t count = 0;
    std::int32_t loadedCount = 0;
    std::int32_t capacity = 0;
    // Ended by -1.
    std::unique_ptr<std::int32_t[]> matchOrder;
    std::uint32_t matchOrderPos = 0;
    MCharacterPreCache preCache;
    // Matches to fight per order level in an arcade run, against one opponent and a team.
    std::int32_t arcadeMaxMatches[30] = {};
    std::int32_t teamMaxMatches[30] = {};
};

} // namespace Engine
