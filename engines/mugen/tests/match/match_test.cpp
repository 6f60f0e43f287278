// Matches as the emulator runs them, on real characters and stages of both fixture sets.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"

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

} // namespace
