#include "mpalette.h"

#include "engine/platform/mgraphicssystem.h"
#include "engine/support/mmemory.h"

#include <algorithm>
#include <cstring>

namespace Engine {

MPalette::MPalette(MHiColor* colors, unsigned count, unsigned flags)
    : m_colorCount(count)
{
    bool owned = flags & TakeColors;
    if (flags & KeepColors) {
        if (flags & CopyColors) {
            auto* copy = colors ? static_cast<MHiColor*>(MMemory::allocArray(count, sizeof(MHiColor))) : nullptr;
            if (copy)
                std::memcpy(copy, colors, count * sizeof(MHiColor));
            if (owned)
                MMemory::free(colors);
            colors = copy;
            owned = copy != nullptr;
        }
        m_data = colors;
        m_owned = owned;
        return;
    }
    // The bitmap holds all 256 entries; those past the colours are transparent black.
    MHiColor table[256] = {};
    if (colors)
        std::memcpy(table, colors, std::min(count, 256u) * sizeof(MHiColor));
    if (owned)
        MMemory::free(colors);
    m_data = colors ? MGraphicsSystem::createBitmap(MSize{256, 1}, 32, table, 1) : nullptr;
    m_isBitmap = 1;
    m_owned = m_data != nullptr;
    if (m_data)
        m_colorCount = 256;
}

MPalette::MPalette(void* bitmap, unsigned count)
    : m_colorCount(count), m_isBitmap(1), m_data(bitmap)
{
}

void MPalette::destroy()
{
    if (m_owned) {
        if (m_isBitmap)
            MGraphicsSystem::destroyBitmap(m_data);
        else
            MMemory::free(m_data);
    }
    m_owned = 0;
    m_data = nullptr;
}

void MPalette::linkOnMainThread(MPalette& destination, const MPalette& source)
{
    destination.m_isBitmap = source.m_isBitmap;
    destination.m_data = source.m_data;
}

} // namespace Engine
