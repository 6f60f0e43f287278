/*
 * Ties a bitmap's destruction to its handle when the handle is marked temporary.
 */
#include "mdrawbitmap.h"

#include "engine/platform/mgraphicssystem.h"

#include <utility>

namespace Engine {

MDrawBitmap::MDrawBitmap(void* bitmap, bool temporary)
    : m_bitmap(bitmap), m_temporary(temporary)
{
}

// The source loses its temporary flag, so only one handle destroys the bitmap.
MDrawBitmap::MDrawBitmap(MDrawBitmap&& other) noexcept
    : m_bitmap(std::exchange(other.m_bitmap, nullptr)), m_temporary(std::exchange(other.m_temporary, false))
{
}

MDrawBitmap::~MDrawBitmap()
{
    if (m_temporary)
        MGraphicsSystem::destroyBitmap(m_bitmap);
}

} // namespace Engine
