// After-images: the ring of recorded frames, the stepped palette effects of the drawn trail,
// the parameters' limits and warnings, and the pool that lends the records.
#include "effects/effectsrig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimages.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::MAfterImage;
using EffectsTest::EffectsRig;

// Tests the after-image trail at two levels. The fixture drives one record directly: an update
// stores the sprite slot the owner shows, a draw fills a priority queue, and the queued slots tell
// which frames were chosen. The controller tests run parsed states on players instead, and look at
// the record a player borrowed, the logged warnings and the return of the record to its pool.
// Sprites and queue are freed through their release methods, which is what the two deleters are
// for.
struct SpritesDeleter
{
    void operator()(Engine::MSprites* s) const { s->release(); }
};
struct QueueDeleter
{
    void operator()(Engine::MPrioritySprites* q) const { q->release(); }
};

// An owner whose animation shows sprite slot `frame` of a set of 64 sprites, each tick the
// next slot, so a drawn frame tells how far back it was recorded.
class Trail : public testing::Test
{
protected:
    void SetUp() override
    {
        // Sixty-four slots are enough for the longest run here, 40 ticks, which shows slots 0 to
        // 39.
        sprites.reset(Engine::MSprites::create(64, 1, 0));
        ASSERT_TRUE(sprites);
        for (int i = 0; i < 64; ++i)
            sprites->m_sprites->insert(0, i);
        queue.reset(Engine::MPrioritySprites::create(256));
        ASSERT_TRUE(queue);
        state.sprites = sprites.get();
        state.prioritySprites = queue.get();
    }

    // The defaults of the controller record, with the given time and length.
    void start(int maxTime, int length = 20, int frameGap = 4)
    {
        image.animState = &state;
        image.active = true;
        image.time = 0;
        // Both ring positions go back to zero together with the clock, so a test can call start
        // again on the same record.
        image.start = image.write = 0;
        image.maxTime = maxTime;
        image.length = length;
        image.timeGap = 1;
        image.frameGap = frameGap;
        image.palColor = 256;
        for (int c = 0; c < 3; ++c) {
            image.palBright[c] = 30;
            // The third channel gets values different from the other two, so a mix-up of channels
            // shows in the expected numbers.
            image.palContrast[c] = c == 2 ? 220 : 120;
            image.palAdd[c] = c == 2 ? 25 : 10;
            image.palMul[c] = c == 2 ? 0.75f : 0.65f;
        }
    }

    // Ticks with the owner showing sprite slot `shown` and moving on one slot a tick.
    bool play(int ticks, bool advance = true)
    {
        bool running = true;
        for (int t = 0; t < ticks; ++t) {
            // The slot is set before the update that records it and moves on afterwards, so after
            // n advancing ticks from zero the newest frame shows n - 1. Without advance the slot
            // stays where it is.
            state.spriteIndex = shown;
            running = image.update(Engine::MRenderPacket{}, nullptr, advance);
            shown = advance ? shown + 1 : shown;
        }
        // This is the answer of the last update, so tests that look for the end of a trail play
        // one tick at a time.
        return running;
    }

    // The sprite shownSlots the trail queues, nearest the owner first.
    std::vector<int> drawn()
    {
        // Without this the entries of an earlier draw would be counted again.
        queue->clear();
        image.draw(0, 10);
        std::vector<int> shownSlots;
        for (unsigned i = 0; i < queue->count(); ++i)
            shownSlots.push_back(queue->at(i)->sprite);
        // Later frames show higher slots, so a descending sort puts the newest first whatever the
        // order in the queue.
        std::sort(shownSlots.rbegin(), shownSlots.rend());
        return shownSlots;
    }

    std::unique_ptr<Engine::MSprites, SpritesDeleter> sprites;
    std::unique_ptr<Engine::MPrioritySprites, QueueDeleter> queue;
    Engine::MAnimationState state{nullptr, nullptr, nullptr};
    MAfterImage image{60};
    int shown = 0;
};

TEST_F(Trail, AnEndlessTrailDrawsEveryFourthOfItsNineteenFrames)
{
    start(-1);
    // Records slots 0 to 39, of which the nineteen newest, 21 to 39, remain. Counting back from 40
    // in fours gives 36, 32, 28 and 24; the next would be 20, which is already gone.
    play(40);
    // The newest recorded frame shows slot 39.
    EXPECT_EQ(drawn(), (std::vector<int>{36, 32, 28, 24}));
    EXPECT_EQ(image.rowCount, 20);
}

TEST_F(Trail, StepsBackGrowTheirPaletteEffect)
{
    start(-1);
    play(40);
    drawn();
    struct Step
    {
        int sprite;
        int add[3];
        int mul[3];
    };
    // The nearest image has the starting values. The next one adds 10, 10 and 25 to the brightness
    // of 30, giving 40, 40 and 55, and scales the contrast: 120 * 0.65 = 78 and 220 * 0.75 = 165.
    const Step steps[] = {{36, {30, 30, 30}, {120, 120, 220}}, {32, {40, 40, 55}, {78, 78, 165}}};
    for (const Step& s : steps) {
        const Engine::MPalFXInfo* fx = nullptr;
        // Searched by sprite, so the test does not depend on the order in which the trail queues
        // its steps.
        for (unsigned i = 0; i < queue->count(); ++i)
            if (queue->at(i)->sprite == s.sprite)
                fx = queue->at(i)->palFX;
        ASSERT_TRUE(fx) << s.sprite;
        EXPECT_EQ((std::vector<int>{fx->addR, fx->addG, fx->addB}), (std::vector<int>(s.add, s.add + 3)));
        EXPECT_EQ((std::vector<int>{fx->mulR, fx->mulG, fx->mulB}), (std::vector<int>(s.mul, s.mul + 3)));
    }
}

TEST_F(Trail, TheDefaultTimeRecordsNoSpriteAndEndsAtTwentyOne)
{
    start(1);
    int ticks = 0;
    // The update that answers false is not counted. The end comes at time + length + timegap - 1,
    // here 1 + 20 + 1 - 1 = 21.
    while (play(1))
        ++ticks;
    EXPECT_EQ(image.time, 21);
    EXPECT_EQ(ticks, 21);
    EXPECT_TRUE(drawn().empty());
    EXPECT_FALSE(image.active);
}

TEST_F(Trail, ShortAndEmptyRings)
{
    start(-1, 1, 1);
    play(10);
    EXPECT_TRUE(drawn().empty()) << "a ring of one holds nothing";
    start(0);
    int ticks = 0;
    while (play(1))
        ++ticks;
    EXPECT_EQ(ticks, 20) << "time 0 ends at length + timegap - 1";
}

TEST_F(Trail, HitPauseHoldsTimeAndRecordsTheSamePose)
{
    start(-1, 20, 1);
    play(3);
    // The first three ticks recorded slots 0, 1 and 2. These five hold slot 3, so five equal
    // frames are added while the clock stays at 3.
    play(5, false);
    EXPECT_EQ(image.time, 3);
    const std::vector<int> shownSlots = drawn();
    ASSERT_GE(shownSlots.size(), 5u);
    EXPECT_EQ(std::vector<int>(shownSlots.begin(), shownSlots.begin() + 5), (std::vector<int>{3, 3, 3, 3, 3}));
}

TEST_F(Trail, AResetEmptiesAndDetaches)
{
    start(-1);
    play(10);
    image.reset();
    EXPECT_EQ(image.animState, nullptr);
    EXPECT_FALSE(image.active);
    EXPECT_EQ(image.rowCount, 0);
    // A reset record must refuse further updates, although its animation state is now null.
    EXPECT_FALSE(image.update(Engine::MRenderPacket{}, nullptr, true));
}

// One controller text with the outcome it must have. The values stand in the order time, length,
// timegap, framegap.
struct ControllerCase
{
    std::string keys;
    std::vector<int> values;
    std::vector<const char*> warnings;
};

TEST(AfterImageController, ParametersOutOfRangeAreReplacedWithWarnings)
{
    // Too long a length is cut to 60, while one below 1 falls back to the default of 20. A time of
    // -1 is accepted but -2 becomes 1, and the largest int passes unchanged for time and both
    // gaps.
    const std::vector<ControllerCase> cases = {
        {"", {1, 20, 1, 4}, {}},
        {"length = 100", {1, 60, 1, 4}, {"length for afterimage exceeds maximum of 60"}},
        {"time = -2\nlength = 0\ntimegap = 0\nframegap = -1", {1, 20, 1, 4},
         {"illegal time for afterimage", "illegal length for afterimage", "illegal timegap for afterimage",
          "illegal framegap for afterimage"}},
        {"time = 2147483647\nlength = 2147483647\ntimegap = 2147483647\nframegap = 2147483647",
         {2147483647, 60, 2147483647, 2147483647}, {"length for afterimage exceeds maximum of 60"}},
        {"time = -1\nlength = -2147483647", {-1, 20, 1, 4}, {"illegal length for afterimage"}},
    };
    for (const ControllerCase& c : cases) {
        SCOPED_TRACE(c.keys);
        EffectsRig rig;
        Engine::MCharacterData* data = rig.effectCharacter("type = AfterImage\n" + c.keys);
        ASSERT_TRUE(data);
        Engine::MPlayer& p = rig.player(1, data, 1);
        // Cleared after the character is loaded, so the warnings looked for below come from
        // running the controller.
        rig.clearReports();
        rig.run(p);
        ASSERT_TRUE(p.afterImage);
        // Refers to the record itself, because a trail with time 1 ends within the 30 ticks below
        // and the player's own pointer may be empty by then.
        const MAfterImage& a = *p.afterImage;
        EXPECT_EQ((std::vector<int>{a.maxTime, a.length, a.timeGap, a.frameGap}), c.values);
        for (const char* warning : c.warnings)
            EXPECT_NE(EffectsRig::log().find(warning), std::string::npos) << warning << "\n" << EffectsRig::log();
        for (int t = 0; t < 30; ++t)
            p.updateAfterImages();
        EXPECT_TRUE(a.timeGap >= 1 && a.frameGap >= 1);
    }
}

TEST(AfterImageController, APoolOfOneLeavesASecondPlayerWithout)
{
    EffectsRig rig(1);
    Engine::MCharacterData* data = rig.effectCharacter("type = AfterImage\ntime = 3");
    ASSERT_TRUE(data);
    Engine::MPlayer& first = rig.player(1, data, 1);
    Engine::MPlayer& second = rig.player(2, data, 2);
    rig.run(first);
    rig.run(second);
    EXPECT_TRUE(first.afterImage);
    EXPECT_FALSE(second.afterImage);
    // The trail ends, the record goes back to the pool.
    for (int t = 0; t < 40 && first.afterImage; ++t)
        first.updateAfterImages();
    EXPECT_FALSE(first.afterImage);
    // The pool has one record, so getting it from pop proves that the first player's trail gave it
    // back.
    EXPECT_EQ(Engine::g_system->afterImages->pop(), Engine::g_system->afterImages->at(0));
}

TEST(AfterImageController, AfterImageTimeRestartsTheClock)
{
    EffectsRig rig;
    Engine::MCharacterData* data = rig.animatedCharacter(
        "[Statedef 3]\n[State a]\ntype = AfterImage\ntime = 50\ntrigger1 = time = 0\n"
        "[State b]\ntype = AfterImageTime\ntime = -4\ntrigger1 = time = 5\n");
    ASSERT_TRUE(data);
    Engine::MPlayer& p = rig.player(1, data, 1);
    // Six runs bring the state's time from 0 to 5, so the second controller fires in the last one.
    // Its illegal -4 becomes 1 and replaces the 50 set at the start.
    for (int t = 0; t < 6; ++t) {
        rig.run(p);
        p.updateAfterImages();
    }
    ASSERT_TRUE(p.afterImage);
    EXPECT_EQ(p.afterImage->maxTime, 1);
    EXPECT_NE(EffectsRig::log().find("set illegal afterimagetime"), std::string::npos);
}

} // namespace
