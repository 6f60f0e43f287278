// Matches as the emulator runs them, on real characters and stages of both fixture sets.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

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

} // namespace
