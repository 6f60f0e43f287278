#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/maitable.h"
#include "engine/support/mgroupedmap.h"

#include <cstdint>
#include <memory>

namespace Engine {

// A character's learned AI data: tables of ground and air moves keyed by (0, state number)
// and a fixed block. Empty when both maps are null.
class MAIHints
{
public:
    static constexpr int FixedBlockSize = 256;

    // Both maps with room for `capacity` tables each and no growth; the fixed blocks empty.
    bool init(unsigned capacity);
    // No maps, every byte zero.
    void reset();
    // Reads an "ElecbyteAIB" file; false (the hints initialised and empty after a bad header)
    // with the reason through the game's error channel.
    bool load(const char* path);
    // Learned data is never written into the user's content: nothing written, always true.
    bool save(const char* path) const;
    // Merges every table of other in.
    void update(MAIHints& other);
    bool isEmpty() const { return !ground && !air; }
    bool hasTables() const;

    std::unique_ptr<MGroupedMap<MAITable>> ground;
    std::unique_ptr<MGroupedMap<MAITable>> air;
    // Four 64-byte blocks, each beginning with an int32 that is -1 when empty.
    unsigned char fixedBlock[FixedBlockSize] = {};
};

} // namespace Engine
