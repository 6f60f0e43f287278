#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/maivector4.h"

namespace Engine {

// The reach of a move's boxes: left, top, right and bottom edge relative to where it began.
struct MAICLSN
{
    MAIVector4 left;
    MAIVector4 top;
    MAIVector4 right;
    MAIVector4 bottom;

    void update(const MAICLSN& other);
    // A reach whose first word is -1 holds no boxes.
    bool isEmpty() const;
};

static_assert(sizeof(MAICLSN) == 64, "file layout");

} // namespace Engine
