// A running round allocates nothing on the heap from one frame to the next.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> s_counting{false};
std::atomic<long> s_allocations{0};

void* allocate(std::size_t size)
{
    if (s_counting.load(std::memory_order_relaxed))
        s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

// This program's allocations, counted while a test asks.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(Allocation, NoneInAHundredFramesOfARound)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/mrhodesert.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
    ASSERT_EQ(Engine::g_system->roundState, Engine::MGameSystem::RoundFight);
    // Walking in and attacking, as a round goes.
    MatchRig::key('d', true);
    ASSERT_TRUE(rig.runFrames(30)) << rig.failure();
    s_allocations = 0;
    s_counting = true;
    bool ran = true;
    for (int f = 0; f < 100 && ran; ++f) {
        MatchRig::key('f', f % 10 == 0);
        ran = rig.runFrames(1);
    }
    s_counting = false;
    MatchRig::key('d', false);
    ASSERT_TRUE(ran) << rig.failure();
    EXPECT_EQ(s_allocations.load(), 0);
}

} // namespace

namespace {

// GameMakeAnim's animations take playbacks made with the game.
TEST(Allocation, NoneWhileAGameAnimationPlays)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "sonic", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
    // Sonic's recovery on the ground makes a shockwave on its second tick.
    rig.player(2)->changeState(5201);
    s_allocations = 0;
    s_counting = true;
    const bool ran = rig.runFrames(30);
    s_counting = false;
    ASSERT_TRUE(ran) << rig.failure();
    EXPECT_EQ(s_allocations.load(), 0);
}

} // namespace
