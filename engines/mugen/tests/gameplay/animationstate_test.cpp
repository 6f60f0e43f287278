// Playing an action: element walk and loop, endless actions, action and element changes,
// interpolation, element lookups by time, copies and drawing through the priority list.
#include "gameplay/airtext.h"

#include "engine/gameplay/animation/manimationstate.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Engine::MAnimationState;
using GameplayTest::parseAir;

// Action 0 lasts 3 + 4 = 7 ticks and loops from time 3. Action 1 ends in an endless element.
// Action 2 moves by 10 between an unblended and a subtracting element. Action 3 has three elements
// of 2 ticks and loops from its start. The tests below depend on these times.
const char* const Actions = "[Begin Action 0]\n0,0, 0,0, 3\nLoopStart\n0,1, 0,0, 4\n"
                            "[Begin Action 1]\n1,0, 0,0, 2\n1,1, 0,0, -1\n"
                            "[Begin Action 2]\n2,0, 0,0, 5\nInterpolate Offset\nInterpolate Blend\n"
                            "2,1, 10,0, 5, , S\n"
                            "[Begin Action 3]\n3,0, 0,0, 2\n3,1, 0,0, 2\n3,2, 0,0, 2\n";

class AnimationState : public testing::Test
{
protected:
    void SetUp() override
    {
        set = parseAir(Actions);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the set
        // without checking it.
        ASSERT_TRUE(set);
    }

    // The element index shown by each of n ticks, with whether the tick looped.
    std::vector<int> play(MAnimationState& state, int n, std::vector<bool>* loops = nullptr)
    {
        // The index is read after the tick, so entry i is what the tick with number i put on show.
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            const bool looped = state.tick();
            if (loops)
                loops->push_back(looped);
            shown.push_back(state.elementIndex);
        }
        return shown;
    }

    // The states are given a plain pointer to this set, so it has to outlive them; as a member of
    // the fixture it does.
    std::unique_ptr<Engine::MAnimations> set;
};

TEST_F(AnimationState, LoopsBackToTheLoopStart)
{
    MAnimationState state(set.get(), nullptr, nullptr);
    ASSERT_TRUE(state.change(0, false));
    EXPECT_EQ(state.elemCount, 2);
    EXPECT_EQ(state.duration, 7);
    // The lookup by time counts elements from one, while elementIndex counts from zero.
    EXPECT_EQ(state.elementAtTime(0), 1);
    std::vector<bool> loops;
    EXPECT_EQ(play(state, 11, &loops), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Time 7 wraps to 3 on the eighth tick.
    EXPECT_EQ(loops, (std::vector<bool>{false, false, false, false, false, false, false, true, false, false, false}));
    // time is already one past the moment shown: the eighth tick wraps to 3 and leaves 4, and
    // three more ticks bring it to 7. The wrap from there waits for the next tick.
    EXPECT_EQ(state.time, 7);
    EXPECT_EQ(state.sprGroup, 0);
    EXPECT_EQ(state.sprIndex, 1);
    // elemNo is the same element as elementIndex 1, counted from one.
    EXPECT_EQ(state.elemNo, 2);
}

TEST_F(AnimationState, EndlessActionKeepsItsLastElement)
{
    MAnimationState state(set.get(), nullptr, nullptr);
    ASSERT_TRUE(state.change(1, false));
    EXPECT_EQ(state.duration, -1);
    std::vector<bool> loops;
    // Fifty ticks go far beyond the two of the first element, enough for a wrong wrap of the -1
    // duration to show.
    const std::vector<int> shown = play(state, 50, &loops);
    EXPECT_EQ(shown.back(), 1);
    EXPECT_EQ(std::count(loops.begin(), loops.end(), true), 0);
}

TEST_F(AnimationState, ChangeKeepsOrRestarts)
{
    MAnimationState state(set.get(), nullptr, nullptr);
    // On a new state a failed change leaves no element at all; further down, with an action
    // playing, the same failure leaves that action alone.
    EXPECT_FALSE(state.change(99, false));
    EXPECT_EQ(state.element, nullptr);
    // There is nothing to keep yet, so asking to keep still starts the action.
    ASSERT_TRUE(state.change(3, true));
    EXPECT_EQ(state.actionNo, 3);
    play(state, 3);
    EXPECT_FALSE(state.change(99, false));
    EXPECT_EQ(state.actionNo, 3);
    EXPECT_EQ(state.time, 3);
    // The flag decides what happens when the action is the one already playing: true leaves its
    // time at 3, false starts it again from 0.
    EXPECT_TRUE(state.change(3, true));
    EXPECT_EQ(state.time, 3);
    EXPECT_TRUE(state.change(3, false));
    EXPECT_EQ(state.time, 0);
    EXPECT_EQ(state.elementIndex, 0);
}

TEST_F(AnimationState, ChangeElementMovesForwardOnly)
{
    MAnimationState state(set.get(), nullptr, nullptr);
    ASSERT_TRUE(state.change(3, false));
    // Indexes run from 0 to 2 here. One past the end is refused before the state is moved.
    EXPECT_FALSE(state.changeElement(3));
    EXPECT_EQ(state.time, 0);
    // The element already reached counts as found, so this succeeds without a round through the
    // loop.
    EXPECT_TRUE(state.changeElement(0));
    ASSERT_TRUE(state.changeElement(2));
    // The third element starts after two of 2 ticks, so time is put at 2 + 2 = 4.
    EXPECT_EQ(state.time, 4);
    // The next tick shows the element from its first tick.
    state.tick();
    EXPECT_EQ(state.elementIndex, 2);
    EXPECT_EQ(state.elementTime, 1);
    EXPECT_EQ(state.time, 5);
    // Behind the current element: ticks up to the loop and fails there.
    EXPECT_FALSE(state.changeElement(1));
    // The failed call has moved the state: time goes from 5 to 6, the next tick wraps to 0, shows
    // the first element and leaves time at 1. The caller does not get the old position back.
    EXPECT_EQ(state.time, 1);
    EXPECT_EQ(state.elementIndex, 0);
    // An endless action never comes back.
    ASSERT_TRUE(state.change(1, false));
    ASSERT_TRUE(state.changeElement(1));
    // With no loop to stop at, the call still has to return false instead of ticking on.
    EXPECT_FALSE(state.changeElement(0));
}

TEST_F(AnimationState, InterpolatesOffsetAndSameKindBlends)
{
    MAnimationState state(set.get(), nullptr, nullptr);
    ASSERT_TRUE(state.change(2, false));
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        state.tick();
        xs.push_back(state.packet.posX);
        // None to subtract: the alphas stay the element's.
        EXPECT_FLOAT_EQ(state.packet.dstAlpha, 0);
    }
    // The offset goes from 0 to 10 over the 5 ticks of the element, 2 a tick. The first tick shows
    // the element's own position, and 10 is reached when the next element starts.
    EXPECT_EQ(xs, (std::vector<float>{0, 2, 4, 6, 8}));
    state.tick();
    EXPECT_FLOAT_EQ(state.packet.posX, 10);
}

TEST_F(AnimationState, ElementAtTimeWrapsInTheLoop)
{
    MAnimationState state(set.get(), nullptr, nullptr);
    ASSERT_TRUE(state.change(0, false));
    // Counted from the present time 0, an offset of -1 lies before the action began, which gives
    // -1 and not an element.
    EXPECT_EQ(state.elementAtTime(-1), -1);
    struct Case
    {
        int offset;
        int element;
    };
    // Offsets up to 2 fall in the first element. From 7 on the time wraps within the loop of 4
    // ticks: 7 becomes 3, and 100 becomes 3 + 97 % 4 = 4, both in the second element.
    const Case cases[] = {{0, 1}, {2, 1}, {3, 2}, {6, 2}, {7, 2}, {100, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(state.elementAtTime(c.offset), c.element) << c.offset;
    // A state without an action gives 0, which differs from the -1 for a time too early.
    EXPECT_EQ(MAnimationState(nullptr, nullptr, nullptr).elementAtTime(0), 0);
}

TEST_F(AnimationState, CopyTakesEveryField)
{
    MAnimationState state(set.get(), nullptr, nullptr);
    ASSERT_TRUE(state.change(0, false));
    play(state, 4);
    // Built with nothing, so whatever the copy can play has come through the assignment.
    MAnimationState copy(nullptr, nullptr, nullptr);
    copy = state;
    EXPECT_EQ(copy.animations, set.get());
    EXPECT_EQ(copy.actionNo, 0);
    EXPECT_EQ(copy.element, state.element);
    EXPECT_EQ(copy.time, 4);
    // Both sides go on by four ticks from the same moment. Equal lists show that the copy has its
    // own counters and that ticking one does not move the other.
    EXPECT_EQ(play(copy, 4), play(state, 4));
}

TEST_F(AnimationState, DrawQueuesOnThePriorityList)
{
    Engine::MSprites* sprites = Engine::MSprites::create(4, 1, 0);
    ASSERT_TRUE(sprites);
    // Image 1 is added before image 0, so the sprite index differs from the image number and the
    // two cannot be confused below.
    sprites->m_sprites->add(3, 1, Engine::MSprite());
    sprites->m_sprites->add(3, 0, Engine::MSprite());
    Engine::MPrioritySprites* queue = Engine::MPrioritySprites::create(4);
    ASSERT_TRUE(queue);
    MAnimationState state(set.get(), sprites, queue);
    ASSERT_TRUE(state.change(3, false));
    state.tick();
    EXPECT_EQ(state.spriteIndex, 1);
    // Set after the tick and before draw; the queued entry must carry this value.
    state.sprPriority = 7;
    Engine::MRenderPacket parent;
    parent.posX = 100;
    parent.flags = Engine::MRenderPacket::Position;
    state.draw(parent, {1, 1});
    ASSERT_EQ(queue->count(), 1u);
    EXPECT_EQ(queue->at(0)->priority, 7);
    EXPECT_EQ(queue->at(0)->sprite, 1);
    EXPECT_FLOAT_EQ(queue->at(0)->packet.posX, 100);
    // The third element's sprite is missing: nothing is queued.
    play(state, 4);
    // Five ticks in all bring the third element on show. Its sprite 3,2 was not added, which the
    // state marks with -1.
    EXPECT_EQ(state.spriteIndex, -1);
    state.draw(parent, {1, 1});
    EXPECT_EQ(queue->count(), 1u);
    // The queue and the sprites come from create and are handed back with release, after the last
    // draw that uses them.
    queue->release();
    sprites->release();
}

} // namespace
