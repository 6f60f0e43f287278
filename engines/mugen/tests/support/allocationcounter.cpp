/*
 * Replaces the plain, array and nothrow forms of new and delete with malloc and free, and counts
 * the requests made while g_counting is set. The constructor zeroes the count before it turns
 * counting on; the destructor turns it off. Both variables are shared by the whole program, so one
 * counter at a time may live: a second would restart the count of the first.
 */
#include "support/allocationcounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};

void* counted(std::size_t size) noexcept
{
    if (g_counting)
        ++g_allocations;
    // malloc(0) may return null, which countedOrThrow() would take for a lack of memory.
    return std::malloc(size ? size : 1);
}

void* countedOrThrow(std::size_t size)
{
    if (void* memory = counted(size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return countedOrThrow(size); }
void* operator new[](std::size_t size) { return countedOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace EngineTest {

AllocationCounter::AllocationCounter()
{
    g_allocations = 0;
    g_counting = true;
}

AllocationCounter::~AllocationCounter()
{
    g_counting = false;
}

long AllocationCounter::count() const
{
    return g_allocations.load();
}

} // namespace EngineTest
