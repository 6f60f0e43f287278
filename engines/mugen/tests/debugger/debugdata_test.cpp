// Watched engine values: keys, writes, string bounds, list observers and the breakpoint queue.
#include "debugger/fakeengine.h"

#include "debugdata/mdebugdynamicstring.h"
#include "debugger/mdebugvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The type sits in the lowest bits, the length from bit 6, the category from 14, the index from
// 20, sub1 from 32, sub2 from 44 and the field from 56. For the second key that is 1 << 14 plus 2,
// or 0x4002. The third fills the four upper parts with ones, so a part that spilled into its
// neighbour would show.
TEST(DebugDataKeys, PackEveryPartIntoItsBits)
{
    struct Case
    {
        unsigned type, length, category, index, sub1, sub2, field;
        MDebugData::Item expected;
    } cases[] = {
        {7, 255, 22, 3, 0, 0, 10, 0x0A0000000035BFC7ull}, // element 3's name
        {2, 0, 1, 0, 0, 0, 0, 0x4002ull},
        {0, 0, 37, 0xFFF, 0xFFF, 0xFFF, 0xFF, 0xFFFFFFFFFFF94000ull},
        {4, 0, 24, 1, 9, 0, 0, 0x0000000900160004ull},
    };
    for (const Case& c : cases) {
        const MDebugData::Item item = MDebugData::makeItem(c.type, c.length, c.category, c.index, c.sub1, c.sub2, c.field);
        EXPECT_EQ(item, c.expected) << std::hex << c.expected;
        EXPECT_EQ(MDebugData::typeOf(item), c.type);
        EXPECT_EQ(MDebugData::lengthOf(item), c.length);
        EXPECT_EQ(MDebugData::categoryOf(item), c.category);
    }
}

// Takes over the base's constructors and adds nothing, so what the tests see is the behaviour of
// MDebugData itself.
class CountingRecord : public MDebugData
{
public:
    using MDebugData::MDebugData;
};

TEST(DebugDataWrites, PublishOnlyChangesToEveryRecordInChainOrder)
{
    MWatched<float> field{1.0f};
    CountingRecord a(MDebugData::makeItem(4, 0, 0, 0, 0, 0, 0));
    CountingRecord b(MDebugData::makeItem(4, 0, 0, 0, 0, 0, 0));
    CountingRecord c(MDebugData::makeItem(4, 0, 0, 0, 0, 0, 0));
    for (MDebugData* record : {&a, &b, &c})
        ASSERT_TRUE(field.head().changeDebugData(record));
    // A record that is already in the chain is not added a second time.
    EXPECT_FALSE(field.head().changeDebugData(&b));

    field = 1.0f; // equal value: nothing
    for (MDebugData* record : {&a, &b, &c})
        EXPECT_FALSE(record->m_item & MDebugData::ChangedBit);

    // The write of NaN already sets the changed bit, so it is the 0.0 found in the records that
    // proves the second write was published too.
    field = std::numeric_limits<float>::quiet_NaN();
    field = 0.0f; // from NaN: a change
    for (MDebugData* record : {&a, &b, &c}) {
        EXPECT_TRUE(record->m_item & MDebugData::ChangedBit);
        EXPECT_EQ(record->m_value.real32, 0.0f);
    }
    // Detaching clears both directions: the record's owner and the head's first record.
    field.head().detachDebugData();
    EXPECT_EQ(a.m_owner, nullptr);
    EXPECT_EQ(field.head().m_first, nullptr);
}

TEST(DebugDataWrites, UnboundRecordShowsZero)
{
    CountingRecord unbound(MDebugData::makeItem(2, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(unbound.m_value.bits, 0u);
    EXPECT_EQ(unbound.m_owner, nullptr);
    // Without an owner there is nowhere to write, and the call says so.
    EXPECT_FALSE(unbound.changeValue(MDebugData::Value{}));
}

// The buffer size includes the terminator, so 6 leaves room for the five characters of "Kung " and
// 1 for none. A length of 0 means up to the end of the text; a larger one is still held to the
// buffer. The record cuts once more by the length in its own key, here 3, which gives "Kun".
TEST(DebugDataStrings, CopyFromIsBoundedByBufferAndRecord)
{
    struct Case
    {
        unsigned bufferSize;
        unsigned length;
        const char* expected;
        const char* recordExpected;
    } cases[] = {
        {32, 0, "Kung Fu Man", "Kun"},
        {32, 5, "Kung ", "Kun"},
        {6, 0, "Kung ", "Kun"}, // a longer text never overruns the buffer
        {6, 20, "Kung ", "Kun"},
        {1, 0, "", ""},
    };
    for (const Case& c : cases) {
        MDebugDynamicString text;
        ASSERT_TRUE(text.alloc(c.bufferSize));
        CountingRecord record(MDebugData::makeItem(7, 3, 0, 0, 0, 0, 0));
        ASSERT_TRUE(text.m_head.changeDebugData(&record));
        text.copyFrom("Kung Fu Man", c.length);
        EXPECT_STREQ(text.text(), c.expected);
        EXPECT_STREQ(record.m_value.text, c.recordExpected);
        // Cleared by hand so that the second copy has to set it again. Unlike a watched number, a
        // string is not compared with its old content.
        record.m_item &= ~MDebugData::ChangedBit;
        text.copyFrom("Kung Fu Man", c.length); // the same text still publishes
        EXPECT_TRUE(record.m_item & MDebugData::ChangedBit);
    }
}

TEST(DebugDataStrings, NoBufferCopiesNothing)
{
    MDebugDynamicString text;
    text.copyFrom("x", 0);
    EXPECT_EQ(text.text(), nullptr);
    EXPECT_EQ(text.size(), 0u);
}

// Keeps each notification as three numbers in the order of arrival: row, first slot and count for
// an addition, and -1, row and count for a removal.
class RecordingObserver : public MDebugListObserver
{
public:
    RecordingObserver()
        : MDebugListObserver(Players, 0, 0)
    {
    }
    void itemRemoved(int position, int count) override { calls.push_back({-1, position, count}); }
    void itemAdded(int position, int first, int count) override { calls.push_back({position, first, count}); }
    std::vector<std::vector<int>> calls;
};

// The used slots 0, 2 and 5 take rows 0, 1 and 2, and each is announced on its own. The old
// observer gets a single removal of three rows from row 0 and loses its list; the new one gets the
// same additions as if it had been there from the start.
TEST(DebugDataLists, ReplacingTheObserverReplaysTheUsedSlots)
{
    FakeEngine::Players players;
    for (int slot : {0, 2, 5})
        players.add(slot);
    RecordingObserver first;
    RecordingObserver second;
    players.setObserver(&first);
    players.setObserver(&second);
    const std::vector<std::vector<int>> removed{{0, 0, 1}, {1, 2, 1}, {2, 5, 1}, {-1, 0, 3}};
    EXPECT_EQ(first.calls, removed);
    EXPECT_EQ(first.m_list, nullptr);
    const std::vector<std::vector<int>> added{{0, 0, 1}, {1, 2, 1}, {2, 5, 1}};
    EXPECT_EQ(second.calls, added);
    players.setObserver(nullptr);
    EXPECT_EQ(second.calls.back(), (std::vector<int>{-1, 0, 3}));
    EXPECT_EQ(players.m_observer, nullptr);
}

// The inner scopes decide who goes first: once the list, once the observer. The survivor must hold
// no pointer to the other.
TEST(DebugDataLists, EitherSideGoingAwayLeavesTheOtherDetached)
{
    RecordingObserver observer;
    {
        FakeEngine::Players players;
        players.setObserver(&observer);
    }
    EXPECT_EQ(observer.m_list, nullptr);
    FakeEngine::Players players;
    {
        RecordingObserver gone;
        players.setObserver(&gone);
    }
    EXPECT_EQ(players.m_observer, nullptr);
}

// Not one-shot and without an ignore count, so nothing delays or uses up a hit.
class ArmedBreakpoint : public KV::BasicDebugger::Breakpoint
{
public:
    int type() const override { return MemoryAccess; }
    void moveTo(int) override {}
    void ignore() override {}
    bool oneShot() const override { return false; }
    unsigned ignoreCount() const override { return 0; }
    QString condition() const override { return QString(); }
    QString function() const override { return QString(); }
    QString fileName() const override { return QString(); }
    int lineNumber() const override { return 0; }
    std::uint64_t dataAddress() const override { return 0; }
};

TEST(DebugDataQueue, ArmedValuesQueueOnceAndLeaveTheQueueWhenDisposed)
{
    FakeEngine::Players players;
    FakeEngine::Player* player = players.add();
    FakeEngine::DataModel model(players);
    // Stands before the values are made, as they are not given the model themselves.
    FakeEngine::DataModel::Current current(&model);
    ArmedBreakpoint breakpoint;

    auto* life = new MDebugValue(MDebugChild::IntegerType, FakeEngine::playerKey(0, FakeEngine::Life), nullptr);
    auto* pos = new MDebugValue(MDebugChild::FloatType, FakeEngine::playerKey(0, FakeEngine::PosX), nullptr);
    auto* unarmed = new MDebugValue(MDebugChild::DoubleType, FakeEngine::playerKey(0, FakeEngine::Angle), nullptr);
    EXPECT_TRUE(life->setBreakpoint(&breakpoint, nullptr));
    EXPECT_TRUE(pos->setBreakpoint(&breakpoint, nullptr));
    player->life = 900;
    player->life = 800;
    player->posX = 3.0f;
    player->angle = 1.0;
    // Two writes to life give one entry, posX gives another, and the unarmed angle gives none. The
    // entries keep the order of their first write.
    ASSERT_EQ(model.m_pending.size(), 2);
    EXPECT_EQ(model.m_pending.at(0), static_cast<MDebugBreakpoint*>(life));

    // Disposing takes the value out of the queue and off its field at once; the object itself is
    // freed by deleteDisposed() further down.
    life->dispose();
    EXPECT_EQ(model.m_pending.size(), 1);
    player->life = 700; // disposed: no more writes reach it
    EXPECT_EQ(model.m_pending.size(), 1);
    delete pos; // deleted outright: leaves the queue as well
    EXPECT_TRUE(model.m_pending.isEmpty());
    // Both armed values have left the field's chain by now, so this write must not touch the
    // deleted record.
    player->posX = 4.0f;
    FakeEngine::deleteDisposed();
    delete unarmed;
}

} // namespace
