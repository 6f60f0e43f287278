#pragma once

#include "mugenglobal.h"

#include <memory>

namespace Engine {

// Ends a record made by a create/load function through its own release().
struct MReleaser
{
    template <typename T>
    void operator()(T* record) const
    {
        record->release();
    }
};

// An owned record of the emulator's create/release kind.
template <typename T>
using MReleased = std::unique_ptr<T, MReleaser>;

} // namespace Engine
