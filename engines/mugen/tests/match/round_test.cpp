// The round's rules in a running match: its time, the slow motion, win icons and the trade
// of two attacks.
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/afterimage/mafterimages.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mhitdef.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/minputsystem.h"
#include "engine/screens/mmotif.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

namespace {

using Engine::MGameSystem;
using Engine::MHitDef;

// A match of ryuu against raptor on pacman, run into its fight.
class RoundTest : public ::testing::Test
{
protected:
    // A fatal failure here ends the set-up and keeps the test body from running, so every test can
    // count on two loaded players and a round that already stands in RoundFight. The 400 frames
    // are what brings the match through its opening; the last assertion catches a change that
    // makes the opening longer.
    void SetUp() override
    {
        ASSERT_TRUE(rig.started()) << rig.failure();
        ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
        ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
        ASSERT_EQ(system().roundState, MGameSystem::RoundFight);
    }
    static MGameSystem& system() { return *Engine::g_system; }

    MatchRig rig;
};

// 99 on the clock becomes 99 * 60 + 59 = 5999 ticks, so the displayed 99 lasts a full second
// before it drops. Match mode 3, a survival side and a running demo each answer -1 instead. Each
// condition is set alone and taken back before the next, and the closing call proves that nothing
// of them stays behind.
TEST_F(RoundTest, StartsItsTimeFromTheLimit)
{
    MGameSystem& s = system();
    s.options.timeLimit = 99;
    EXPECT_EQ(s.startRoundTime(), 5999);
    s.matchMode = 3;
    EXPECT_EQ(s.startRoundTime(), -1);
    s.matchMode = 0;
    s.survivalSide = 1;
    EXPECT_EQ(s.startRoundTime(), -1);
    s.survivalSide = 0;
    s.motif->demoActive = true;
    EXPECT_EQ(s.startRoundTime(), -1);
    s.motif->demoActive = false;
    EXPECT_EQ(s.startRoundTime(), 5999);
}

TEST_F(RoundTest, SlowsTheLogicByItsRatio)
{
    struct Case
    {
        int ratio;
        int frames;
        int runs;
    };
    // The logic runs on 100 / (100 + ratio) of the frames: 500 gives 1 in 6, 25 gives 4 in 5 and
    // 100 gives 2 in 4.
    const Case cases[] = {{500, 6, 1}, {25, 5, 4}, {100, 4, 2}};
    MGameSystem& s = system();
    for (const Case& c : cases) {
        // The counter is seeded once per ratio and not per cycle, so the three cycles also show
        // that it returns to its starting point and the pattern repeats without drift.
        s.slowRatio = s.slowCounter = c.ratio;
        for (int cycle = 0; cycle < 3; ++cycle) {
            int runs = 0;
            for (int f = 0; f < c.frames; ++f) {
                s.gameLoopFrameStart();
                // A frame counts as a run of the logic when the counter stands at zero or below
                // after the frame's start.
                runs += s.slowCounter <= 0;
            }
            EXPECT_EQ(runs, c.runs) << "ratio " << c.ratio << " cycle " << cycle;
        }
    }
    s.slowRatio = s.slowCounter = 0;
}

TEST_F(RoundTest, SlowsAKnockOutInSteps)
{
    struct Case
    {
        int time;
        int slowTime;
        int ratio;
    };
    // The steps lie at shares of the slow time: 90 of 100 and 54 of 60 are both nine tenths and
    // give 25, seven tenths gives 50, and half gives 100. Five ticks left give 200 whatever the
    // slow time. A time between the steps, such as 60 of 100, gives 0, and so does time 0.
    const Case cases[] = {{90, 100, 25}, {70, 100, 50}, {50, 100, 100}, {5, 100, 200}, {0, 100, 0},
                          {60, 100, 0},  {54, 60, 25},  {42, 60, 50},   {30, 60, 100}, {5, 60, 200},
                          // Five ticks that are the half already slow by 100.
                          {5, 10, 100}, {9, 10, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(MGameSystem::koSlowRatio(c.time, c.slowTime), c.ratio) << c.time << " of " << c.slowTime;
}

TEST_F(RoundTest, RecordsWinIconsByHowTheRoundWasWon)
{
    struct Case
    {
        int attr;
        int icon;
    };
    // Hyper, special, throw bits over the normal ones.
    const Case cases[] = {{0x800, 2}, {0x100 | 0x20, 2}, {0x400, 1}, {0x10, 1}, {0x80, 1},
                          {0x40, 5},  {0x100, 2},        {0x1, 0},   {0, 0},    {0x200 | 0x80, 1}};
    // The mixed values show which bit decides: 0x100 with 0x20 still gives 2, as 0x100 does alone,
    // and 0x80 with 0x200 still gives 1.
    for (const Case& c : cases)
        EXPECT_EQ(MGameSystem::winIconOfAttack(c.attr), c.icon) << std::hex << c.attr;

    MGameSystem& s = system();
    Engine::MRoundInfo& r = *s.roundInfo;
    // Both sides at full life: the icon is a perfect one.
    s.playerNoLife(1, 2, 0x40);
    // The first index is the side less one, so side 1's icon is at 0. The 5 is what
    // winIconOfAttack gives for 0x40; the overlay 8 is the perfect one.
    EXPECT_EQ(r.winIcons[0][0], 5);
    EXPECT_EQ(r.winIconOverlays[0][0], 8);
    // A teammate's knock-out gives the other side its icon, then the attacker's own.
    s.playerNoLife(2, 2, 0x800);
    // The 7 replaces the 5 recorded before in the same place, while side 2 gets the 2 that belongs
    // to attack 0x800.
    EXPECT_EQ(r.winIcons[0][0], 7);
    EXPECT_EQ(r.winIcons[1][0], 2);
    // Nothing is recorded in the knock-out state.
    s.roundState = MGameSystem::RoundKO;
    // The same call is made twice with only the round state changed between: the 7 survives the
    // first and gives way to 3 on the second.
    s.setWinIcon(1, 3);
    EXPECT_EQ(r.winIcons[0][0], 7);
    s.roundState = MGameSystem::RoundFight;
    s.setWinIcon(1, 3);
    EXPECT_EQ(r.winIcons[0][0], 3);
}

TEST_F(RoundTest, GivesTheTimeOverToTheHealthierSide)
{
    MGameSystem& s = system();
    // Only player 2 loses life, so player 1 is both the healthier side and still at full life,
    // which is why the time-over icon 4 comes with the perfect overlay 8.
    rig.player(2)->setLife(rig.player(2)->lifeMax / 2);
    // With the time already at 0, a single frame has to decide the round.
    s.roundInfo->roundTime = 0;
    ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    EXPECT_EQ(s.roundInfo->koType, 3);
    EXPECT_EQ(s.roundInfo->roundWinner, 1);
    EXPECT_EQ(s.roundInfo->winIcons[0][0], 4);
    EXPECT_EQ(s.roundInfo->winIconOverlays[0][0], 8);
}

TEST_F(RoundTest, TradesAttacksByTheirPriority)
{
    Engine::MPlayer& a = *rig.player(1);
    Engine::MPlayer& b = *rig.player(2);
    struct Case
    {
        int priorityA;
        int typeA;
        int priorityB;
        int typeB;
        bool aLands;
        bool bLands;
    };
    const int hit = MHitDef::PriorityHit;
    const int miss = MHitDef::PriorityMiss;
    const int dodge = MHitDef::PriorityDodge;
    // A higher priority lands whatever its type: 5 with miss beats 4 with hit, and 4 with dodge
    // beats 3 with hit. The types matter only between equal priorities, where two hits both land,
    // a hit beats a miss, and any pair with a dodge, or two misses, lands nothing.
    const Case cases[] = {
        {4, hit, 4, hit, true, true},      {4, hit, 4, miss, true, false},   {4, miss, 4, miss, false, false},
        {4, dodge, 4, dodge, false, false}, {4, hit, 4, dodge, false, false}, {4, miss, 4, dodge, false, false},
        {5, miss, 4, hit, true, false},    {3, hit, 4, dodge, false, true},
    };
    for (const Case& c : cases) {
        a.hitDef.priority = c.priorityA;
        a.hitDef.priorityType = c.typeA;
        b.hitDef.priority = c.priorityB;
        b.hitDef.priorityType = c.typeB;
        // Each pair is asked from both ends with both attacks reaching, since one call answers
        // only for its first player.
        EXPECT_EQ(MGameSystem::hitLands(a, b, true, true), c.aLands) << c.priorityA << "," << c.typeA;
        EXPECT_EQ(MGameSystem::hitLands(b, a, true, true), c.bLands) << c.priorityB << "," << c.typeB;
    }
    // Without a counter the reaching attack lands; one that does not reach never does.
    EXPECT_TRUE(MGameSystem::hitLands(a, b, true, false));
    // The last row left a at priority 3 against b's 4, a trade that a loses, so the success above
    // comes from b having no attack that reaches and not from priority.
    EXPECT_FALSE(MGameSystem::hitLands(a, b, false, true));
}

TEST_F(RoundTest, TellsTheStateLanguageAboutTheRoundAndStage)
{
    using Engine::MTriggerReadings;
    MGameSystem& s = system();
    int number = 0;
    ASSERT_TRUE(MTriggerReadings::roundNumber(number));
    EXPECT_EQ(number, 1);
    // The outputs start at values the calls should not give, here -1, so an expected 0 must have
    // been written by the call. The other outputs below are seeded for the same reason.
    int winner = -1;
    int kind = -1;
    ASSERT_TRUE(MTriggerReadings::roundResult(winner, kind));
    EXPECT_EQ(winner, 0);
    EXPECT_EQ(kind, 0);
    // A double knock-out has a result and no winner.
    s.roundInfo->koType = 2;
    ASSERT_TRUE(MTriggerReadings::roundResult(winner, kind));
    EXPECT_EQ(kind, 1);
    // The made-up knock-out is taken back before the remaining readings.
    s.roundInfo->koType = 0;
    int mode = -1;
    int members = 0;
    ASSERT_TRUE(MTriggerReadings::teamRecord(2, mode, members));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(members, 1);
    // Sides count from 1, so 3 is refused by the return value.
    EXPECT_FALSE(MTriggerReadings::teamRecord(3, mode, members));
    bool full = false;
    ASSERT_TRUE(MTriggerReadings::sideHasFullLife(1, full));
    EXPECT_TRUE(full);
    const char* text = nullptr;
    ASSERT_TRUE(MTriggerReadings::stageText(0, text));
    EXPECT_STREQ(text, "Pac-Man");
    EXPECT_FALSE(MTriggerReadings::stageText(2, text));
    double width = 0;
    ASSERT_TRUE(MTriggerReadings::stageCoordinateWidth(width));
    EXPECT_EQ(width, 320);
    float x = 1;
    float y = 1;
    float zoom = 0;
    ASSERT_TRUE(MTriggerReadings::camera(x, y, zoom));
    EXPECT_EQ(zoom, 1.0f);
    EXPECT_EQ(MTriggerReadings::backgroundElement(-12345), nullptr);
}

TEST_F(RoundTest, CountsTheRoundsEachPlayerExisted)
{
    MGameSystem& s = system();
    // Round one lost by player 2 at once, to nobody's attack, short of a match win.
    s.teams[0]->winsNeeded = s.teams[1]->winsNeeded = 2;
    rig.player(2)->setLife(0);
    bool next = false;
    // The loop stops on the first frame of round two, before anything in that round can change the
    // counts; 2000 frames only bound the wait.
    for (int f = 0; f < 2000 && !next; ++f) {
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
        next = s.roundInfo->roundNo == 2;
    }
    ASSERT_TRUE(next);
    int rounds = 0;
    // The round being played is not counted: in round two, player 1 has existed for one.
    ASSERT_TRUE(Engine::MTriggerReadings::roundsExisted(*rig.player(1), rounds));
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(s.roundInfo->wins[0], 1);
    // Lost without an attacker.
    EXPECT_EQ(s.roundInfo->winIcons[0][0], 6);
}

// A new round lets the engine's pause go, gives back every after-image of the game's pool and
// leaves no hit definition active.
TEST_F(RoundTest, AResetEndsThePauseTheAfterImagesAndTheHitDefinitions)
{
    MGameSystem& s = system();
    Engine::g_paused = 1;
    // The last image of the pool is used, so a reset that stops short of the pool's end would be
    // noticed.
    Engine::MAfterImage& image = *s.afterImages->at(s.afterImages->count() - 1);
    image.active = true;
    // This is a plain pointer into player 1's animation state, so the reset has to clear it along
    // with the active flag.
    image.animState = rig.player(1)->animState.get();
    MHitDef& h = rig.player(1)->hitDef;
    h.active = true;
    h.attr = 0x9;
    s.resetRound();
    EXPECT_EQ(Engine::g_paused, 0);
    EXPECT_FALSE(image.active);
    EXPECT_EQ(image.animState, nullptr);
    EXPECT_FALSE(rig.player(1)->hitDef.active);
    EXPECT_EQ(rig.player(1)->hitDef.attr, 0);
}

} // namespace
