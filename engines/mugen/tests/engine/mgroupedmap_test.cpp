// The emulator's grouped maps: slot order, lookup, removal, growth and iteration.
#include "engine/support/mgroupedmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Map = Engine::MGroupedMap<int>;

// The map keeps the cursor of the iteration itself, so it is taken by non-const reference, and a
// second walk started inside the first would move the first one's cursor.
std::vector<int> iteratedValues(Map& map)
{
    std::vector<int> values;
    for (int* item = map.getFirst(); item; item = map.getNext())
        values.push_back(*item);
    return values;
}

TEST(GroupedMap, FillsSlotsInOrderAndRefusesAFullMapWithoutGrowth)
{
    Map map(4, 0);
    ASSERT_TRUE(map.isValid());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(map.insert(1, i), i);
    // A growth step of 0 fixes the capacity, so the fifth insertion returns -1 instead of making
    // room.
    EXPECT_EQ(map.insert(1, 4), -1);
    map.removeAt(0);
    EXPECT_EQ(map.insert(2, 0), 0);
    map.removeAt(1);
    EXPECT_EQ(map.firstFreeIndex(), 1);
    EXPECT_EQ(map.insert(2, 1), 1);
}

TEST(GroupedMap, TakesTheSlotBeforeTheUsedRangeAndIteratesBySlot)
{
    Map map(4, 0);
    for (int i = 0; i < 4; ++i)
        map.add(0, i, i);
    map.removeAt(0);
    map.removeAt(1);
    // With slots 0 and 1 removed, the used range starts at 2. The new item takes slot 1, just
    // before that range, although slot 0 is free and lower.
    EXPECT_EQ(map.add(5, 5, 99), 1);
    EXPECT_EQ(iteratedValues(map), (std::vector<int>{99, 2, 3}));
}

TEST(GroupedMap, FindGivesTheLowestSlotOfARepeatedKeyAndFollowsRemovals)
{
    Map map(8, 0);
    map.add(1, 1, 10);
    map.add(7, 7, 70);
    map.add(1, 1, 11);
    EXPECT_EQ(map.find(1, 1), 0);
    map.removeAt(0);
    EXPECT_EQ(map.find(1, 1), 2);
    map.removeAt(2);
    EXPECT_EQ(map.find(1, 1), -1);
    EXPECT_EQ(map.find(7, 7), 1);
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit in
    // an int.
    EXPECT_EQ(map.find(2147483647, -2147483647 - 1), -1);
}

TEST(GroupedMap, FindsEveryKeyAfterManyInsertionsAndRemovals)
{
    Map map(300, 0);
    // Splitting i into tens and units gives each item a key of its own, so 47 becomes (4, 7), and
    // find() can be checked against the slot number.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(map.add(i / 10, i % 10, i), i);
    for (int i = 0; i < 300; i += 3)
        map.removeAt(i);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(map.find(i / 10, i % 10), i % 3 == 0 ? -1 : i) << i;
    // Every third of the 300 items was removed, which is 100.
    ASSERT_EQ(map.count(), 200u);
    // Repeated lookups of a few keys come from the cache and stay right.
    for (int round = 0; round < 3; ++round)
        for (int i = 1; i < 40; i += 3)
            EXPECT_EQ(map.find(i / 10, i % 10), i);
}

TEST(GroupedMap, GrowsByItsStepFromNothing)
{
    Map map(0, 1);
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.add(3, 4, 34), 0);
    EXPECT_EQ(map.capacity(), 1u);
    // The map is full again after each insertion and grows by one, and the checks below show that
    // items keep their slots across that growth.
    EXPECT_EQ(map.add(3, 5, 35), 1);
    EXPECT_EQ(map.capacity(), 2u);
    EXPECT_EQ(map.find(3, 4), 0);
    EXPECT_EQ(map.find(3, 5), 1);
    EXPECT_EQ(*map.itemAt(1), 35);
    EXPECT_EQ(map.itemAt(2), nullptr);
    EXPECT_EQ(map.itemAt(-1), nullptr);
}

TEST(GroupedMap, ShrinksToItsCountKeepingItems)
{
    Map map(10, 0);
    map.add(1, 0, 5);
    map.add(1, 1, 6);
    ASSERT_TRUE(map.resize(2));
    EXPECT_EQ(map.capacity(), 2u);
    EXPECT_EQ(*map.itemAt(map.find(1, 1)), 6);
    EXPECT_EQ(map.insert(9, 9), -1);
}

TEST(GroupedMap, ClearKeepsItemBytesWhileRemovalZeroesThem)
{
    Map map(2, 0);
    map.add(1, 1, 42);
    map.clear();
    EXPECT_EQ(map.find(1, 1), -1);
    // insert() does not set the item, so the 42 left behind by clear() shows through. After
    // removeAt() the reused slot reads 0.
    EXPECT_EQ(*map.itemAt(map.insert(2, 2)), 42);
    map.removeAt(0);
    EXPECT_EQ(*map.itemAt(map.insert(3, 3)), 0);
}

TEST(GroupedMap, RemovingTheCurrentItemDoesNotDisturbTheIteration)
{
    Map map(5, 0);
    for (int i = 0; i < 5; ++i)
        map.add(0, i, i);
    std::vector<int> seen;
    for (int* item = map.getFirst(); item; item = map.getNext()) {
        seen.push_back(*item);
        // The cursor still names the slot just returned, so the item can be removed before
        // getNext() moves on.
        if (*item % 2 == 0)
            map.removeAt(int(map.cursor()));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(iteratedValues(map), (std::vector<int>{1, 3}));
}

TEST(GroupedMap, RecordsTheInsertionOrderOfSlots)
{
    Map map(3, 0);
    map.insert(0, 0);
    map.insert(0, 1);
    map.removeAt(0);
    map.insert(0, 2);
    ASSERT_NE(map.slotAt(0), nullptr);
    // Slot 0 was reused by the third insertion and so has order 2. The count runs on across
    // removals.
    EXPECT_EQ(map.slotAt(0)->order, 2);
    EXPECT_EQ(map.slotAt(1)->order, 1);
}

} // namespace
