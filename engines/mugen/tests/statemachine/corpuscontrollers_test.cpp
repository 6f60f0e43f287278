// Corpus characters' controllers doing what their authors wrote: the screen colour of
// EnvColor's "value", the camera of ScreenBound's "movecamera" and a NotHitBy that names a
// posture and a kind.
#include "statemachine/fixturegame.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/states/hitattributes.h"

#include <gtest/gtest.h>

namespace {

using Engine::MPlayer;
using MachineTest::FixtureGame;

// Krizalid against itself, side 1 one tick into the state.
class CorpusControllers : public ::testing::Test
{
protected:
    MPlayer* krizalidOneTickInto(int state)
    {
        Engine::MCharacterData* data = m_game.started() ? m_game.load("Krizalid", "Krizalid.def") : nullptr;
        if (!data)
            return nullptr;
        m_game.fight(data, data);
        MPlayer* p = Engine::g_system->playerList->at(1);
        p->changeState(state);
        return m_game.run(1, false) ? p : nullptr;
    }

    FixtureGame m_game{"corpus"};
};

// Statedef 3400, a super: white under the players, then black from its tick 4; standing
// normal attacks kept away for 30 ticks.
TEST_F(CorpusControllers, KrizalidsSuperDarkensAndKeepsStandingNormalsAway)
{
    MPlayer* p = krizalidOneTickInto(3400);
    ASSERT_TRUE(p);
    const Engine::MEnvColor& colour = Engine::g_system->envColor;
    EXPECT_EQ(int(colour.color[0]), 248);
    EXPECT_FALSE(p->hitByAllows(Engine::AttrStand | Engine::AttrNormalAttack));
    EXPECT_TRUE(p->hitByAllows(Engine::AttrCrouch | Engine::AttrNormalAttack));
    EXPECT_TRUE(p->hitByAllows(Engine::AttrStand | Engine::AttrSpecialAttack));
    for (int tick = 0; tick < 20 && p->stateNo == 3400 && p->stateTime <= 4; ++tick)
        ASSERT_TRUE(m_game.run(1, false));
    ASSERT_EQ(int(p->stateNo), 3400);
    EXPECT_EQ(int(colour.color[0]) + colour.color[1] + colour.color[2], 0);
    EXPECT_EQ(colour.time, 27);
}

// Statedef 820, thrown: "movecamera = 1,0" keeps the camera on the player across, not up.
TEST_F(CorpusControllers, KrizalidThrownKeepsTheCameraAcross)
{
    MPlayer* p = krizalidOneTickInto(820);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->cameraFollowX);
    EXPECT_FALSE(p->cameraFollowY);
}

} // namespace
