#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebuglist.h"

namespace Engine {

// Whether the owner of a slot (a player or a projectile) shows an after-image, for the
// debugger: one entry while it does.
class MAfterImageSlot : public MDebugList
{
public:
    MAfterImageSlot() = default;
    // A copied owner shows what the original showed, to observers of its own.
    MAfterImageSlot(const MAfterImageSlot& other)
        : m_shown(other.m_shown)
    {
    }
    MAfterImageSlot& operator=(const MAfterImageSlot&) = delete;

    // The owner has an after-image now, or no longer: reports the entry's addition or removal.
    void show(bool shown);
    void removeAll() override;
    void addAll() override;

private:
    bool m_shown = false;
};

} // namespace Engine
