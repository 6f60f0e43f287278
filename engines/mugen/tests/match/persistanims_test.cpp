// GameMakeAnim in a real fight: sonic's recovery on the ground leaves the common effects'
// small shockwave under the players, which the fight frame plays out once and removes, and
// which the fight's drawing shows under and over the players.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/persistanim/mpersistanims.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mgeometry.h"
#include "engine/platform/msprites.h"

#include "match/matchrig.h"
#include "support/nullrenderer.h"
#include "support/rendererscope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(PersistAnims, SonicsGroundRecoveryLeavesAShockwaveThatPlaysOut)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "sonic", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
    Engine::MGameSystem& s = *Engine::g_system;
    ASSERT_EQ(s.roundState, Engine::MGameSystem::RoundFight);
    const Engine::MPersistAnims& anims = *s.persistAnims;
    Engine::MPlayer& sonic = *rig.player(2);
    // Its common states' 5201 makes action 60 (five elements of two ticks) on its second tick.
    sonic.changeState(5201);
    int shown = 0;
    for (int f = 0; f < 60; ++f) {
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
        if (anims.count() == 0)
            continue;
        ASSERT_EQ(anims.count(), 1u) << "frame " << f;
        ASSERT_TRUE(anims.placeAt(0)) << "frame " << f;
        const Engine::MPersistAnims::Place& place = *anims.placeAt(0);
        EXPECT_EQ(int(anims.animationAt(0)->actionNo), 60);
        EXPECT_EQ(anims.groupAt(0), Engine::MPersistAnims::Under);
        EXPECT_EQ(place.flip, sonic.facing != 1);
        if (shown++ == 0) {
            // Drawn where sonic stood when it was made, a tick of its motion ago.
            const Engine::MPointF origin = s.cameraScreenOrigin();
            EXPECT_NEAR(place.at.x - std::round(origin.x), sonic.screenPacket.posX, 1.0);
            EXPECT_NEAR(place.at.y - std::round(origin.y), sonic.screenPacket.posY, 5.0);
        }
    }
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(anims.count(), 0u);
}

} // namespace

namespace {

TEST(PersistAnims, ARoundResetEmptiesTheMap)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "sonic", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
    rig.player(2)->changeState(5201);
    ASSERT_TRUE(rig.runFrames(3)) << rig.failure();
    Engine::MGameSystem& s = *Engine::g_system;
    ASSERT_EQ(s.persistAnims->count(), 1u);
    s.resetRound();
    EXPECT_EQ(s.persistAnims->count(), 0u);
}

// What the fight's drawing hands the renderer: screen clears and the sprites drawn.
class DrawRecorder : public EngineTest::NullRenderer
{
public:
    void clearScreen(Engine::MColor c) override { clears.push_back(c); }
    void drawSprite(const Engine::MSprite* sprite, const Engine::MPalette*, const Engine::MRenderPacket&,
                    const Engine::MPalFXInfo&) override
    {
        sprites.push_back(sprite);
    }
    std::vector<Engine::MColor> clears;
    std::vector<const Engine::MSprite*> sprites;
};

// The shockwave under the players is drawn in both of the fight's drawings of persistent
// animations; a running screen colour hides the first, and EnvColor's time -1 hides it as
// well but draws no colour.
TEST(PersistAnims, BothDrawingsShowTheShockwaveUnlessAColourHidesTheFirst)
{
    MatchRig rig;
    ASSERT_TRUE(rig.started()) << rig.failure();
    ASSERT_TRUE(rig.startMatch("ryuu", "sonic", "stages/pacman.def")) << rig.failure();
    ASSERT_TRUE(rig.runFrames(300)) << rig.failure();
    Engine::MGameSystem& s = *Engine::g_system;
    rig.player(2)->changeState(5201);
    for (int f = 0; f < 10 && s.persistAnims->count() == 0; ++f)
        ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
    ASSERT_EQ(s.persistAnims->count(), 1u);
    const Engine::MAnimationState& wave = *s.persistAnims->animationAt(0);
    ASSERT_TRUE(wave.sprites && wave.element);
    const int slot = wave.sprites->m_sprites->find(wave.element->group, wave.element->image);
    const Engine::MSprite* sprite = wave.sprites->m_sprites->itemAt(slot);
    ASSERT_TRUE(sprite);
    const struct
    {
        int colourTime;
        bool under;
        long drawn;
        bool cleared;
    } cases[] = {{0, false, 2, false}, {5, true, 1, true}, {5, false, 1, true}, {-1, false, 1, false}};
    DrawRecorder recorder;
    const EngineTest::RendererScope drawing(recorder);
    const Engine::MColor red = 0xFF;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour time " << c.colourTime << (c.under ? " under" : ""));
        s.envColor.time = c.colourTime;
        s.envColor.under = c.under;
        s.envColor.color[0] = 255;
        s.envColor.color[1] = s.envColor.color[2] = 0;
        recorder.clears.clear();
        recorder.sprites.clear();
        s.render();
        EXPECT_EQ(std::count(recorder.sprites.begin(), recorder.sprites.end(), sprite), c.drawn);
        EXPECT_EQ(std::count(recorder.clears.begin(), recorder.clears.end(), red), c.cleared ? 1 : 0);
    }
    s.envColor.time = 0;
}

} // namespace
