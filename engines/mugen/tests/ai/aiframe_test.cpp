// The AI's part of a frame allocates nothing: 100 ticks of two AIs thinking, moving and
// recording their moves.
#include "engine/gameplay/player/mplayer.h"

#include "ai/airig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};

} // namespace

namespace {

void* counted(std::size_t size) noexcept
{
    if (g_counting)
        ++g_allocations;
    return std::malloc(size ? size : 1);
}

void* countedOrThrow(std::size_t size)
{
    if (void* memory = counted(size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

// Every plain form of new and delete goes through malloc, counted while asked.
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

namespace {

TEST(AIFrame, HundredTicksAllocateNothing)
{
    AITest::AIRig rig;
    rig.ai->ai.difficulty = 8;
    rig.foe->ai.controlled = true;
    rig.foe->ai.difficulty = 8;
    Engine::MAITable move = AITest::moveTable(200, 5, 9, 15, 7);
    rig.ai->aiHints.ground->add(0, 210, AITest::moveTable(210, 2, 6, 12, 5));
    g_counting = true;
    delete new int(1);
    ASSERT_EQ(g_allocations.exchange(0), 1);
    for (int tick = 0; tick < 100; ++tick) {
        if (tick % 25 == 0)
            rig.foeStarts(move, 200);
        if (tick % 25 == 20) {
            rig.foe->moveType = 0;
            rig.foe->ctrl = true;
            rig.foe->registerToAIs(1, -1, nullptr);
        }
        rig.ai->updateAI();
        rig.foe->updateAI();
        rig.ai->updateAITables(true);
        rig.foe->updateAITables(true);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // The foe's moves were learned into its tables.
    EXPECT_GE(rig.foe->aiHints.ground->find(0, 200), 0);
}

} // namespace
