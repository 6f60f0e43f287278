#pragma once

#include "mugenglobal.h"

#include <cstddef>

namespace Engine {

// Set by the first failed allocation of MMemory and never cleared: loaders turn it into
// "Out of memory!" through checkOutOfMemory.
extern unsigned char g_outOfMemoryFlag;

// Allocation over the C heap that never throws; every failure raises g_outOfMemoryFlag.
class MMemory
{
public:
    // A block of size bytes, contents undefined; null on failure.
    static void* alloc(std::size_t size);
    // A zeroed array of count items of size bytes; null on failure (also when the product
    // does not fit a size).
    static void* allocArray(std::size_t count, std::size_t size);
    // The block resized with its contents kept. On failure null when freeOnFailure is set
    // (the old block is then freed), otherwise the old block unchanged.
    static void* realloc(void* block, std::size_t size, bool freeOnFailure);
    // Null is allowed.
    static void free(void* block);
    // Whether an allocation has failed so far.
    static bool checkOutOfMemory();
};

} // namespace Engine
