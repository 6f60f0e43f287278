/*
 * Holds a palette either as a colour array or as a bitmap, with m_isBitmap telling which and
 * m_owned telling whether destroy frees it. There is no destructor and plain copies share the
 * pointer, so destroy has to be called explicitly, and for one owning copy only.
 */
#include "mpalette.h"

#include "engine/platform/mgraphicssystem.h"
#include "engine/support/mmemory.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

// 256 x 1 pixels of 32 bits; entries past the colours are transparent black.
void* paletteBitmap(const MHiColor* colors, unsigned count)
{
    MHiColor table[256] = {};
    std::memcpy(table, colors, std::min(count, 256u) * sizeof(MHiColor));
    return MGraphicsSystem::createBitmap(MSize{256, 1}, 32, table, 1);
}

} // namespace

MPalette::MPalette(MHiColor* colors, unsigned count, unsigned flags)
    : m_colorCount(count)
{
    bool owned = flags & TakeColors;
    if (flags & KeepColors) {
        // CopyColors matters only together with KeepColors. With TakeColors too, the original is
        // freed even if the copy failed, and the palette is then left without data.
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
    // The bitmap takes its pixels before a taken array is freed.
    m_data = colors ? paletteBitmap(colors, count) : nullptr;
    if (owned)
        MMemory::free(colors);
    m_isBitmap = 1;
    m_owned = m_data != nullptr;
    // The bitmap has 256 entries whatever count was, so 16 colours become 256 here.
    if (m_data)
        m_colorCount = 256;
}

MPalette::MPalette(void* bitmap, unsigned count)
    : m_colorCount(count), m_isBitmap(1), m_data(bitmap)
{
}

MDrawBitmap MPalette::bitmap() const
{
    if (m_isBitmap)
        return MDrawBitmap(m_data, false);
    // An array palette builds a new bitmap on each call.
    return m_data ? MDrawBitmap(paletteBitmap(colors(), m_colorCount), true) : MDrawBitmap();
}

void MPalette::destroy()
{
    if (m_owned) {
        if (m_isBitmap)
            MGraphicsSystem::destroyBitmap(m_data);
        else
            MMemory::free(m_data);
    }
    // Clearing both fields makes a second call harmless.
    m_owned = 0;
    m_data = nullptr;
}

void MPalette::linkOnMainThread(MPalette& destination, const MPalette& source)
{
    // Ownership and colour count are not copied, so the source's data must outlive its use here.
    destination.m_isBitmap = source.m_isBitmap;
    destination.m_data = source.m_data;
}

} // namespace Engine
