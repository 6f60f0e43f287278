/*
 * Wraps the C heap so that a failure shows both in the returned pointer and in a sticky flag,
 * which code can query once after many allocations. Zero sizes are raised to one.
 */
#include "mmemory.h"

#include "engine/flow/mgamesystem.h"

#include <cstdlib>

namespace Engine {

unsigned char g_outOfMemoryFlag = 0;

void* MMemory::alloc(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        g_outOfMemoryFlag = 1;
    return block;
}

void* MMemory::allocArray(std::size_t count, std::size_t size)
{
    // calloc checks the product itself; a zero-sized array is still a distinct block.
    void* block = std::calloc(count ? count : 1, size ? size : 1);
    if (!block)
        g_outOfMemoryFlag = 1;
    return block;
}

void* MMemory::realloc(void* block, std::size_t size, bool freeOnFailure)
{
    // A null block makes this a plain allocation. Resizing to 0 bytes may free the block and
    // return null, which would read as a failure.
    void* resized = std::realloc(block, size ? size : 1);
    if (resized)
        return resized;
    g_outOfMemoryFlag = 1;
    if (!freeOnFailure)
        return block;
    std::free(block);
    return nullptr;
}

void MMemory::free(void* block)
{
    std::free(block);
}

bool MMemory::checkOutOfMemory()
{
    // g_system gates the message alone; the result reports the failure either way.
    if (g_outOfMemoryFlag && g_system)
        MGameSystem::error("Out of memory!\n");
    return g_outOfMemoryFlag != 0;
}

} // namespace Engine
