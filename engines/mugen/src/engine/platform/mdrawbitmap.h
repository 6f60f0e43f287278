#pragma once

#include "mugenglobal.h"

namespace Engine {

// The bitmap one draw uses: a sprite's or palette's own, or one made for that draw from its
// pixels or colours, which goes with this handle.
class MDrawBitmap
{
public:
    MDrawBitmap() = default;
    MDrawBitmap(void* bitmap, bool temporary);
    MDrawBitmap(MDrawBitmap&& other) noexcept;
    ~MDrawBitmap();
    MDrawBitmap(const MDrawBitmap&) = delete;
    MDrawBitmap& operator=(const MDrawBitmap&) = delete;
    MDrawBitmap& operator=(MDrawBitmap&&) = delete;

    void* get() const { return m_bitmap; }
    bool isTemporary() const { return m_temporary; }

private:
    void* m_bitmap = nullptr;
    bool m_temporary = false;
};

} // namespace Engine
