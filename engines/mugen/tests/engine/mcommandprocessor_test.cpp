// Command buffers and the matching of commands against a player's key history.
#include "engine/gameplay/character/mcommand.h"
#include "engine/platform/mcommandbuffer.h"
#include "engine/platform/mcommandprocessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Engine::MCommandBuffer;
using Engine::MCommandProcessor;
using Engine::MCommandStep;

// Codes are bit flags joined with |, so one value can hold several directions or buttons plus
// modifiers: Down | Forward is the diagonal 0x6000.
constexpr unsigned A = 0x10;
constexpr unsigned B = 0x20;
constexpr unsigned Up = 0x1000;
constexpr unsigned Forward = 0x2000;
constexpr unsigned Down = 0x4000;
constexpr unsigned Back = 0x8000;
constexpr unsigned Release = 0x10000;
constexpr unsigned Hold = 0x20000;
constexpr unsigned FourWay = 0x40000;
// Set on events whose raw key has bit 0x20; raw bit 0x10 becomes Release.
constexpr unsigned Sampled = 0x100000;

// One history event, its fields in the argument order of MCommandProcessor::insert. The holdTime
// matters for releases matched against a step that demands a minimum hold.
struct Entry
{
    unsigned code;
    unsigned tick;
    unsigned holdTime;
};

Engine::MCommand command(const std::vector<MCommandStep>& steps, unsigned time)
{
    Engine::MCommand made;
    made.steps = steps;
    made.time = std::int32_t(time);
    return made;
}

// Entries go in oldest first. The end is set after the last insert so that the match covers all of
// them, and the held code is supplied separately because it isn't derived from the entries.
MCommandProcessor history(const std::vector<Entry>& entries, unsigned heldCode = 0)
{
    MCommandProcessor processor;
    for (const Entry& entry : entries)
        processor.insert(entry.code, entry.tick, entry.holdTime);
    processor.setEnd(processor.next());
    processor.setHeldCode(heldCode);
    return processor;
}

TEST(CommandBuffer, KeepsHeldButtonsAndTheLast30Events)
{
    MCommandBuffer buffer;
    EXPECT_EQ(buffer.insertKey(0x05), 5u);
    EXPECT_TRUE(buffer.isHeld(5));
    EXPECT_EQ(buffer.insertKey(0x15), 5u);
    EXPECT_FALSE(buffer.isHeld(5));
    // Raw 0x10 is a release with key index 0, which names no key: nothing is queued, so the reads
    // below yield just the two earlier events and then 0 for empty.
    EXPECT_EQ(buffer.insertKey(0x10), 0u);
    EXPECT_EQ(buffer.consumeKey(), 0x05u);
    EXPECT_EQ(buffer.consumeKey(), 0x15u);
    EXPECT_EQ(buffer.consumeKey(), 0u);
    // The queue is empty here, and i % 11 + 1 keeps the index within 1 to 11. The 31 inserts
    // overflow 30 places, so the event of i = 1 (0x22) is dropped and the first one read is that
    // of i = 2, 0x23.
    for (unsigned i = 1; i <= 31; ++i)
        buffer.insertKey(0x20 | (i % 11 + 1));
    EXPECT_EQ(buffer.consumeKey(), 0x20u | (2 % 11 + 1));
    buffer.setLocked(true);
    EXPECT_EQ(buffer.insertKey(0x05), 0u);
}

TEST(CommandBuffer, ConvertsEventsToCodes)
{
    // 0x34 splits into index 4, Back, and the flags 0x10 and 0x20. Index 11 is the last valid one;
    // 12 converts to no code.
    EXPECT_EQ(MCommandBuffer::keyIndexToKeyCode(0x34), Back | Release | Sampled);
    EXPECT_EQ(MCommandBuffer::keyIndexToKeyCode(0x0B), 0x400u);
    EXPECT_EQ(MCommandBuffer::keyIndexToKeyCode(0x0C), 0u);
    MCommandBuffer buffer;
    buffer.insertKey(3);
    buffer.insertKey(6);
    buffer.insertKey(12);
    EXPECT_EQ(buffer.pressedKeysCode(), Down | B);
}

TEST(CommandBuffer, TurningSwapsAHeldForwardOrBack)
{
    MCommandBuffer buffer;
    buffer.insertKey(4);
    // Emptying the queue first leaves just the events that the turn itself produces.
    buffer.consumeKey();
    // The held 4 is released as 0x34 before its opposite is pressed as 0x22, both marked as
    // sampled.
    buffer.updateFacing(true);
    EXPECT_EQ(buffer.consumeKey(), 4u + 0x30);
    EXPECT_EQ(buffer.consumeKey(), 2u + 0x20);
    EXPECT_TRUE(buffer.isHeld(2));
    EXPECT_FALSE(buffer.isHeld(4));
    buffer.updateFacing(false);
    EXPECT_EQ(buffer.consumeKey(), 2u + 0x30);
    EXPECT_EQ(buffer.consumeKey(), 4u + 0x20);

    // With both directions held a swap would change nothing, so no events are queued, yet the
    // facing is still updated.
    MCommandBuffer both;
    both.insertKey(2);
    both.insertKey(4);
    both.consumeKey();
    both.consumeKey();
    both.updateFacing(true);
    EXPECT_EQ(both.consumeKey(), 0u);
    EXPECT_TRUE(both.facingLeft());
}

TEST(CommandProcessor, MatchesCommandsWithinTheirTime)
{
    struct Case
    {
        const char* name;
        std::vector<MCommandStep> steps;
        unsigned time;
        std::vector<Entry> entries;
        unsigned held;
        bool matches;
    };
    // In a step, true forbids other events between it and the previous step. The bits from 22 up
    // hold the minimum hold time in units of 4 ticks: 7 * 4 = 28, so 28 passes and 27 fails. A
    // sampled press doesn't satisfy a plain press step, while a sampled release does satisfy a
    // release step.
    const std::vector<Case> cases = {
        {"a", {{A, false}}, 15, {{A, 5, 0}}, 0, true},
        {"sampled a", {{A, false}}, 15, {{A | Sampled, 5, 0}}, 0, false},
        {"D, F in 10", {{Down, false}, {Forward, false}}, 15, {{Down, 0, 0}, {Forward, 10, 0}}, 0, true},
        {"D, F in 20", {{Down, false}, {Forward, false}}, 15, {{Down, 0, 0}, {Forward, 20, 0}}, 0, false},
        {"D, F with b between", {{Down, false}, {Forward, false}}, 15, {{Down, 0, 0}, {B, 2, 0}, {Forward, 4, 0}}, 0, true},
        {"D, >F with b between", {{Down, false}, {Forward, true}}, 15, {{Down, 0, 0}, {B, 2, 0}, {Forward, 4, 0}}, 0,
         false},
        {"D, >F", {{Down, false}, {Forward, true}}, 15, {{Down, 0, 0}, {Forward, 4, 0}}, 0, true},
        {"~30a held 28", {{A | Release | (7u << 22), false}}, 15, {{A | Release, 40, 28}}, 0, true},
        {"~30a held 27", {{A | Release | (7u << 22), false}}, 15, {{A | Release, 40, 27}}, 0, false},
        {"/b held", {{B | Hold, false}}, 15, {{Up, 1, 0}}, B, true},
        {"/b not held", {{B | Hold, false}}, 15, {{Up, 1, 0}}, A, false},
        {"/b on nothing", {{B | Hold, false}}, 15, {}, B, false},
        {"$D on DF", {{Down | FourWay, false}}, 15, {{Down | Forward, 1, 0}}, 0, true},
        {"D on DF", {{Down, false}}, 15, {{Down | Forward, 1, 0}}, 0, false},
        {"~D on a sampled release", {{Down | Release, false}}, 15, {{Down | Release | Sampled, 1, 0}}, 0, true},
    };
    for (const Case& c : cases) {
        const MCommandProcessor processor = history(c.entries, c.held);
        // An arbitrary value that no entry uses as its tick, so a change shows that match() wrote
        // one. Commands starting with a Hold step are left out of that check.
        unsigned tick = 12345;
        EXPECT_EQ(processor.match(command(c.steps, c.time), &tick), c.matches) << c.name;
        if (c.matches && !c.entries.empty() && !(c.steps.front().code & Hold)) {
            EXPECT_NE(tick, 12345u) << c.name;
        }
    }
}

TEST(CommandProcessor, ReportsTheTickOfTheFirstStepAndForgetsTheOldest)
{
    MCommandProcessor processor = history({{Down, 3, 0}, {Forward, 9, 0}});
    const Engine::MCommand steps = command({{Down, false}, {Forward, false}}, 15);
    unsigned tick = 0;
    ASSERT_TRUE(processor.match(steps, &tick));
    EXPECT_EQ(tick, 3u);
    // 128 more entries push the down press out of the history.
    for (unsigned i = 0; i < 127; ++i)
        processor.insert(Up, 9, 0);
    // Forward is again at tick 9, only 6 after the old Down at 3 and so within the time of 15: the
    // match can fail only because Down is gone.
    processor.insert(Forward, 9, 0);
    processor.setEnd(processor.next());
    EXPECT_FALSE(processor.match(steps, &tick));
}

} // namespace
