// Matches as the emulator runs them, on real characters and stages of both fixture sets.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

TEST(Match, RaptorAgainstRyuuPlaysOnPacman)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.player(1));
    ASSERT_TRUE(rig.player(2));
    EXPECT_TRUE(rig.runFrames(600)) << rig.failure();
    EXPECT_EQ(Engine::g_system->roundState, Engine::MGameSystem::RoundFight);
}

TEST(Match, EndsOnAStageWithoutCamera)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    rig.write(QStringLiteral("stages/nocamera.def"),
              "[Info]\nname = \"No camera\"\n[PlayerInfo]\np1startx = -70\np2startx = 70\n[Bound]\n"
              "screenleft = 15\nscreenright = 15\n[StageInfo]\nzoffset = 200\n[BGdef]\nspr = pacman.sff\n");
    EXPECT_FALSE(rig.startMatch("ryuu", "raptor", "stages/nocamera.def"));
    EXPECT_NE(rig.failure().find("Failed to load stage 'stages/nocamera.def'"), std::string::npos) << rig.failure();
}

TEST(Match, TakesTheLargestPlayerTable)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    // The four player slots and helpermax 56 helper slots, within the table's 64.
    EXPECT_EQ(Engine::g_system->helperMax, 56);
    EXPECT_EQ(Engine::g_system->playerList->slotCount, 60);
    EXPECT_TRUE(rig.runFrames(100)) << rig.failure();
}

// Ryuu walks in on a standing raptor and punches ("y", the "t" key) from the keys alone.
TEST(Match, RyuuKnocksOutAStandingRaptorFromTheKeys)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "raptor", "stages/pacman.def")) << rig.failure();
    Engine::MGameSystem& s = *Engine::g_system;
    int life = rig.player(2)->lifeMax;
    int hits = 0;
    std::set<int> ratios;
    bool posed = false;
    for (int f = 0; f < 4000 && !s.roundInfo->decided; ++f) {
        Engine::MPlayer& ryuu = *rig.player(1);
        Engine::MPlayer& raptor = *rig.player(2);
        const bool close = std::fabs(raptor.pos.x - ryuu.pos.x) <= 45;
        MatchRig::key('d', !close);
        MatchRig::key('t', close && f % 16 == 0);
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
        if (raptor.life != life) {
            // Each hit takes its damage, the last what is left.
            EXPECT_EQ(life - int(raptor.life), std::min(life, int(ryuu.hitDef.damage))) << "frame " << f;
            life = raptor.life;
            ++hits;
        }
        ratios.insert(s.slowRatio);
        // The win pose, 180, passes on to one of ryuu's own at once.
        posed = posed || ryuu.stateNo == 180 || ryuu.prevStateNo == 180;
    }
    MatchRig::key('d', false);
    EXPECT_EQ(life, 0);
    EXPECT_GT(hits, 10);
    // The knock-out's slow motion eases off in its steps.
    EXPECT_EQ(ratios, (std::set<int>{0, 500, 25, 50, 100, 200}));
    EXPECT_TRUE(posed);
    EXPECT_EQ(s.roundInfo->koType, 1);
    EXPECT_STREQ(s.roundInfo->winText, "Ryuu Wins");
    EXPECT_TRUE(s.roundInfo->decided);
    EXPECT_EQ(s.roundInfo->matchWinner, 1);
    EXPECT_EQ(s.roundInfo->wins[0], 1);
}

} // namespace
