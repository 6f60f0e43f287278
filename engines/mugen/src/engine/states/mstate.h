#pragma once

#include "engine/states/mtriggerlines.h"

namespace Engine {

struct MLineInfo;

// One compiled controller. Plain data copied into its statedef's map, which owns what it
// points to; released by destroy().
struct MState
{
    MTriggerLines triggers;
    int persistent;
    bool ignoreHitPause;
    int type;
    MInstructionScope p[6];
    // The type's parameter record, or null.
    void* record;
    MLineInfo* lineInfo;

    // A fresh controller: no lines, persistent 1, six int-0 parameters.
    void clear();
    void destroy();
};

} // namespace Engine
