#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/maivector4.h"

namespace Engine {

// Duration, forward travel and vertical travel of a move up to a given moment.
struct MAIMove
{
    MAIVector4 duration;
    MAIVector4 forward;
    MAIVector4 vertical;

    void update(const MAIMove& other);
    // Merging takes a form only when it has a duration.
    bool hasDuration() const;
};

static_assert(sizeof(MAIMove) == 48, "file layout");

} // namespace Engine
