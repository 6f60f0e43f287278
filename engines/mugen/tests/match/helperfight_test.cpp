// Helpers made by a fixture character's own states in a running fight.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const Engine::MPlayer* helperOf(const Engine::MPlayer& parent, int helperId)
{
    const Engine::MPlayerList& list = *Engine::g_system->playerList;
    for (int slot = 5; slot <= list.slotCount; ++slot) {
        const Engine::MPlayer* p = list.at(slot);
        if (p && p->active && p->isHelper && p->parent == &parent && p->helperId == helperId)
            return p;
    }
    return nullptr;
}

TEST(HelperFight, SonicsLandingMakesItsTimerHelper)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("sonic", "raptor", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
    Engine::MPlayer* sonic = rig.player(1);
    ASSERT_TRUE(sonic);
    ASSERT_FALSE(helperOf(*sonic, 5600));
    // State 5601 makes helper 5600 in its first tick, 400 ahead of and above sonic.
    sonic->changeState(5601);
    ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    const Engine::MPlayer* helper = helperOf(*sonic, 5600);
    ASSERT_TRUE(helper);
    EXPECT_STREQ(helper->name, "Timer for invunerability");
    EXPECT_EQ(int(helper->stateNo), 5603);
    EXPECT_EQ(helper->root, sonic);
    EXPECT_EQ(helper->charData, sonic->charData);
    EXPECT_EQ(int(helper->team), int(sonic->team));
    EXPECT_TRUE(helper->noKeyCtrl);
    EXPECT_NE(helper->remapTable, sonic->remapTable);
    EXPECT_GT(helper->facing * (helper->pos.x - sonic->pos.x), 0);
    EXPECT_LT(helper->pos.y, sonic->pos.y);
    // It runs its own state from then on, which destroys it at time 40.
    ASSERT_TRUE(rig.runFrames(60)) << rig.failure();
    EXPECT_FALSE(helperOf(*sonic, 5600));
}

} // namespace
