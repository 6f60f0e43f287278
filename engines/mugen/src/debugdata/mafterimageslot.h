#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebuglist.h"

namespace Engine {

class MAfterImage;

// The after-image an owner trails, if any, as the debugger's list of at most one entry: the
// entry comes when an after-image starts on an owner that had none and goes when it ends.
// It reads like the pointer it holds; assigning one reports the change. Copies carry the
// pointer only, as watched values carry their value.
class MAfterImageSlot : public MDebugList
{
public:
    MAfterImageSlot() = default;
    MAfterImageSlot(const MAfterImageSlot& other)
        : MDebugList()
        , m_image(other.m_image)
    {
    }
    MAfterImageSlot& operator=(const MAfterImageSlot& other) { return *this = other.m_image; }
    // Null ends the entry; another after-image replaces it (its rows bind afresh).
    MAfterImageSlot& operator=(MAfterImage* image);

    operator MAfterImage*() const { return m_image; } // NOLINT: the slot stands for its pointer
    MAfterImage* operator->() const { return m_image; }

    void removeAll() override;
    void addAll() override;

private:
    MAfterImage* m_image = nullptr;
};

} // namespace Engine
