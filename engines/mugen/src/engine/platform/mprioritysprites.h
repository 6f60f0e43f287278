#pragma once

#include "mugenglobal.h"

#include "engine/platform/mrenderpacket.h"
#include "engine/support/mgroupedmap.h"

#include <cstdint>
#include <memory>

namespace Engine {

class MPalFXInfo;
class MPaletteRemapTable;
class MSprites;

// One record of the frame's draw list; its first two values are its ordering key.
struct MPrioritySprite
{
    std::int32_t priority = 0;
    std::int32_t secondary = 0;
    const MSprites* sprites = nullptr;
    std::int32_t sprite = -1;
    const MPalFXInfo* palFX = nullptr;
    const MPaletteRemapTable* remapTable = nullptr;
    MRenderPacket packet;
};

// The per-frame draw list, ordered by key; among equal keys the newest record comes first.
// Emptied by clearing its map before each frame.
class MPrioritySprites
{
public:
    static MPrioritySprites* create(unsigned capacity);
    void release();
    // False when the list is full.
    bool insert(const MPrioritySprite& record);
    // The record at drawing position i, 0 to count - 1.
    const MPrioritySprite* at(unsigned i) const { return m_map->itemAt(m_order[i]); }
    unsigned count() const { return m_map->count(); }
    void clear() { m_map->clear(); }

    std::unique_ptr<MGroupedMap<MPrioritySprite>> m_map;
    std::int32_t* m_order = nullptr;

private:
    MPrioritySprites() = default;
    ~MPrioritySprites();
};

} // namespace Engine
