// The screens after a match, started on their own as a screenpack's run types start them: a
// match played out at once on the 3S and the NevilleFighters screenpacks, then victory, win,
// survival results or continue to their end.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/support/mlogger.h"

#include "match/matchrig.h"
#include "support/ringtext.h"

#include <gtest/gtest.h>

namespace {

using Engine::MCommonLoop;
using Engine::MGameSystem;

// Settling a running match: the losing side's first player knocked out by nobody, the round
// in its win state at the end of its time, the winner recorded.
TEST(Previews, SettlingAMatchKnocksOutTheLosersFirstPlayer)
{
    for (const int winner : {1, 2}) {
        SCOPED_TRACE(winner);
        MatchRig rig;
        ASSERT_TRUE(rig.started()) << rig.failure();
        ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
        ASSERT_TRUE(rig.runFrames(5)) << rig.failure();
        MGameSystem& s = *Engine::g_system;
        s.settleMatch(winner);
        EXPECT_EQ(s.humanSide, 1);
        EXPECT_EQ(int(rig.player(3 - winner)->life), 0);
        EXPECT_EQ(int(rig.player(winner)->life), rig.player(winner)->lifeMax);
        EXPECT_EQ(s.roundState, MGameSystem::RoundWin);
        EXPECT_EQ(s.roundStateTime, s.winEndTime);
        EXPECT_EQ(s.matchWinnerSide(), winner);
        // Knocked out by nobody: the winner's round icon says so.
        EXPECT_EQ(s.roundInfo->winIcons[winner - 1][0], 6);
    }
}

TEST(Previews, EachScreenAfterAMatchRunsToItsEnd)
{
    const struct
    {
        MCommonLoop::ID id;
        int winner;
        const char* ended; // the screen's last log line
    } screens[] = {
        {MCommonLoop::Victory, 1, "End of victory screen loop"},
        {MCommonLoop::Win, 1, "End of win screen loop"},
        {MCommonLoop::Result, 2, "End of result screen loop"},
        {MCommonLoop::Continue, 2, "End of continue screen loop"},
    };
    for (const char* motif : {"data/3S/system.def", "data/nf/system.def"}) {
        for (const auto& screen : screens) {
            SCOPED_TRACE(testing::Message() << motif << ", screen " << int(screen.id));
            MatchRig::Setup setup;
            setup.motif = motif;
            MatchRig rig(setup);
            ASSERT_TRUE(rig.started()) << rig.failure();
            ASSERT_TRUE(rig.beginScreen(screen.id))
                << rig.failure() << EngineTest::ringText(Engine::g_system->errorRing);
            MGameSystem& s = *Engine::g_system;
            EXPECT_EQ(s.loop.id, screen.id);
            EXPECT_EQ(s.matchWinnerSide(), screen.winner);
            // The screens that keep the fight under them set it up again; the victory screen
            // shows the settled match's round, won against a player knocked out by nobody.
            if (screen.id == MCommonLoop::Victory)
                EXPECT_EQ(s.roundInfo->winIcons[0][0], 6);
            if (screen.id == MCommonLoop::Result)
                EXPECT_EQ(s.continueCount, s.fightScreenRounds());
            // The continue screen waits for the human side's choice.
            int frames = 0;
            for (bool running = true; running && frames < 3000; ++frames) {
                MatchRig::key('f', screen.id == MCommonLoop::Continue && frames == 120);
                running = rig.runFrames(1);
            }
            EXPECT_EQ(rig.failure(), "");
            EXPECT_LT(frames, 3000) << "the screen never ends";
            ASSERT_TRUE(rig.endFlow()) << rig.failure();
            EXPECT_NE(EngineTest::ringText(Engine::MLogger::clipboard()).find(screen.ended), std::string::npos);
        }
    }
}

} // namespace
