#pragma once

#include "mugenglobal.h"

namespace Engine {

// Where a compiled item came from, for messages and line breakpoints. A statedef's record
// owns both texts; its controllers' records share the statedef's file name and own their label.
struct MLineInfo
{
    char* fileName;
    char* label;
    unsigned line;
};

} // namespace Engine
