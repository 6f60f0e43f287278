// The parts of a background: blend words, the observable element map and controller list.
#include "engine/gameplay/background/mbgctrl.h"
#include "engine/gameplay/background/mbgctrllist.h"
#include "engine/gameplay/background/mdebuggroupedmap.h"
#include "engine/gameplay/background/parseblend.h"

#include "gameplay/bgrecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The small building blocks of a background are tested without a whole definition. Blend words are
// turned into a kind and two factors, while the grouped map and the controller list report their
// rows to an observer that writes each report down as a string. Reports start with + for added
// rows and - for removed ones. The tests clear the recorded events between steps, so each
// comparison covers only the latest step.
TEST(ParseBlend, WordsGiveKindAndFactors)
{
    struct Case
    {
        const char* text;
        int kind;
        int source;
        int destination;
    } const cases[] = {
        {"none", 0, 256, 0},   {"ADD", 3, 256, 256},   {"addalpha", 3, 256, 0}, {"Add1", 3, 256, 128},
        {"sub", 2, 256, 256},  {"", -1, 256, 0},       {"default", -1, 256, 0}, {"add2", -2, 256, 0},
        {"add ", -2, 256, 0},
    };
    for (const Case& c : cases) {
        // Both factors start at 1, a value no row expects, so a word that leaves one unwritten
        // fails. Case is ignored but a trailing space is not: "add " is as unknown as "add2".
        int source = 1;
        int destination = 1;
        EXPECT_EQ(Engine::parseBlend(c.text, source, destination), c.kind) << c.text;
        EXPECT_EQ(source, c.source) << c.text;
        EXPECT_EQ(destination, c.destination) << c.text;
    }
}

// An item that counts its destructions.
struct Counted
{
    explicit Counted(int* count) : destroyed(count) {}
    // The counter moves along with the item, so the emptied source dies uncounted. Declaring this
    // constructor also removes the implicit copy.
    Counted(Counted&& other) noexcept : destroyed(other.destroyed) { other.destroyed = nullptr; }
    ~Counted()
    {
        if (destroyed)
            ++*destroyed;
    }
    int* destroyed;
    std::string name = "a name longer than the short-string buffer of the library";
};

TEST(DebugGroupedMap, ReportsRowsOverUsedSlots)
{
    // Counter and recorder live outside the inner block because the map's destructor still writes
    // to both.
    int destroyed = 0;
    BGTest::ListRecorder recorder;
    {
        Engine::MDebugGroupedMap<Counted> map(4, 0);
        ASSERT_TRUE(map.isValid());
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(map.emplace(0, i, Counted(&destroyed)), i);
        EXPECT_EQ(destroyed, 0) << "moved in, not copied";
        // The refused value keeps its counter and dies at the end of the statement, which gives
        // the first destruction.
        EXPECT_EQ(map.emplace(0, 4, Counted(&destroyed)), -1) << "full without growth";
        EXPECT_EQ(destroyed, 1) << "the value not taken";
        // Removal leaves a hole and does not shift later items, so index 2 still finds the same
        // one.
        map.removeAt(1);
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(map.itemAt(1), nullptr);
        ASSERT_NE(map.itemAt(2), nullptr);
        EXPECT_EQ(map.itemAt(2)->name, Counted(nullptr).name);

        map.setObserver(&recorder);
        // Each report gives row, slot and count. Slot 1 is empty, so rows 0, 1 and 2 stand for
        // slots 0, 2 and 3.
        EXPECT_EQ(recorder.events, (Strings{"+0,0,1", "+1,2,1", "+2,3,1"}));
        recorder.events.clear();
        map.setObserver(nullptr);
        // Detaching withdraws all three rows in one report, starting at row 0.
        EXPECT_EQ(recorder.events, (Strings{"-0,3"}));
        recorder.events.clear();
        map.setObserver(&recorder);
        recorder.events.clear();
    }
    EXPECT_EQ(recorder.events, (Strings{"-0,3"})) << "the destructor reports the removal";
    // One value was refused, one removed, and three died with the map.
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(recorder.m_list, nullptr);
}

TEST(BGCtrlList, ReportsAllocAndRemoval)
{
    BGTest::ListRecorder recorder(MDebugListObserver::BackgroundControllers);
    {
        Engine::MBGCtrlList list;
        list.setObserver(&recorder);
        EXPECT_TRUE(recorder.events.empty()) << "nothing to report while empty";
        ASSERT_TRUE(list.alloc(3));
        EXPECT_EQ(list.count(), 3u);
        EXPECT_EQ(list[2].ctrlIds[0], -1);
        EXPECT_EQ(list[2].loopTime, -1);
        // alloc adds no report of its own for the new rows; they are announced here, so callers
        // can fill the controllers first.
        list.addAll();
        EXPECT_EQ(recorder.events, (Strings{"+0,0,3"}));
        recorder.events.clear();
        // A second alloc replaces the list, so the three old rows are withdrawn.
        ASSERT_TRUE(list.alloc(1));
        EXPECT_EQ(recorder.events, (Strings{"-0,3"}));
        recorder.events.clear();
    }
    EXPECT_EQ(recorder.events, (Strings{"-0,1"}));
}

TEST(BGCtrl, SelectsElementsById)
{
    // A new controller has -1 as its first id, an empty list, which means it acts on every
    // element.
    Engine::MBGCtrl all;
    EXPECT_TRUE(all.actsOn(0));
    EXPECT_TRUE(all.actsOn(7));
    Engine::MBGCtrl some;
    // The list ends at -1, so entries after it do not count.
    const int ids[] = {3, 4, -1};
    std::copy(std::begin(ids), std::end(ids), some.ctrlIds);
    EXPECT_TRUE(some.actsOn(3));
    EXPECT_TRUE(some.actsOn(4));
    EXPECT_FALSE(some.actsOn(0));
    // A separate marker value stands for an omitted number, which keeps an explicit 0 distinct
    // from no value at all.
    EXPECT_FALSE(Engine::MBGCtrl::isGiven(Engine::MBGCtrl::notGiven()));
    EXPECT_TRUE(Engine::MBGCtrl::isGiven(0.0f));
}

} // namespace
