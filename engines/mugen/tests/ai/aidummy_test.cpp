// The training dummy: keeping its distance, jamming a button, its postures, and the AI
// control it hands over to.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/ai/maikeys.h"
#include "engine/gameplay/player/mplayer.h"

#include "ai/airig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using AITest::AIRig;
namespace Keys = Engine::MAIKeys;

// The rig's AI player as a dummy in a training match, facing the foe from the right.
struct DummyRig : AIRig
{
    // The base constructor has already built both players and put the foe at 40, facing left.
    // Moving the foe to 0 makes the dummy's own x its distance, and facing -1 turns the dummy
    // towards it.
    DummyRig()
    {
        Engine::g_system->matchMode = 3;
        ai->ai.dummyControl = 0;
        ai->facing = -1;
        foe->facing = 1;
        foe->pos.x = 0;
    }
};

TEST(AIDummy, ApproachesToItsDistance)
{
    DummyRig rig;
    Engine::MPlayer& dummy = *rig.ai;
    dummy.ai.distanceX = 50;
    // Farther than 50 at width 320: it walks forward; closer: it stops.
    const struct
    {
        double x;
        bool forward;
    } steps[] = {{120, true}, {80, true}, {51, true}, {49, false}, {30, false}, {70, true}};
    // One dummy goes through all the steps in order, so the key state carries over: Forward held
    // at 51 must be released at 49, and pressed again at 70 after the pause at 30.
    for (const auto& step : steps) {
        dummy.pos.x = step.x;
        dummy.updateAI();
        EXPECT_EQ(dummy.cmdBuffer.isHeld(Keys::Forward), step.forward) << step.x;
        EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::Back)) << step.x;
    }
}

TEST(AIDummy, DistanceScalesWithTheGameWidth)
{
    DummyRig rig;
    // Twice the base width of 320 doubles the distance of 50 to 100, so 90 is near enough and 110
    // is not.
    Engine::g_system->gameCoord.set(640, 480);
    rig.ai->ai.distanceX = 50;
    rig.ai->pos.x = 90;
    rig.ai->updateAI();
    EXPECT_FALSE(rig.ai->cmdBuffer.isHeld(Keys::Forward));
    rig.ai->pos.x = 110;
    rig.ai->updateAI();
    EXPECT_TRUE(rig.ai->cmdBuffer.isHeld(Keys::Forward));
}

TEST(AIDummy, RetreatsWithRoomBehind)
{
    DummyRig rig;
    Engine::MPlayer& dummy = *rig.ai;
    // Here distanceY is the least horizontal distance, not a height: at 60 the dummy backs off, at
    // 120 it has no need to.
    dummy.ai.distanceY = 100;
    dummy.edgeLeft = -160;
    dummy.edgeRight = 160;
    dummy.pos.x = 60;
    dummy.updateAI();
    EXPECT_TRUE(dummy.cmdBuffer.isHeld(Keys::Back));
    dummy.pos.x = 120;
    dummy.updateAI();
    EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::Back));
    // In the corner it holds its ground.
    dummy.pos.x = 60;
    // The dummy faces left, so the right edge is behind it. With the edge at 62 only 2 units are
    // left, against 100 in the first step, and the same distance of 60 no longer makes it retreat.
    dummy.edgeRight = 62;
    dummy.updateAI();
    EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::Back));
}

TEST(AIDummy, JammedButtonPressesThenCountsDown)
{
    DummyRig rig;
    Engine::MPlayer& dummy = *rig.ai;
    dummy.ai.buttonJam = 1;
    dummy.updateAI();
    EXPECT_TRUE(dummy.cmdBuffer.isHeld(Keys::A));
    // The update above pressed the button. These five keep it held while the countdown runs 4, 3,
    // 2, 1, 0, and the next update, finding it run out, releases it.
    for (int tick = 0; tick < 5; ++tick) {
        dummy.updateAI();
        EXPECT_TRUE(dummy.cmdBuffer.isHeld(Keys::A)) << tick;
        EXPECT_EQ(dummy.ai.work.jamCountdown, 4 - tick);
    }
    dummy.updateAI();
    EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::A));
    // Start (7) is key 11.
    dummy.ai.buttonJam = 7;
    // The previous button has just been released, so the new one is checked only after six more
    // updates, which leave time for the pause between presses.
    for (int tick = 0; tick < 6; ++tick)
        dummy.updateAI();
    EXPECT_TRUE(dummy.cmdBuffer.isHeld(Keys::S));
}

TEST(AIDummy, Postures)
{
    // Negative y is above the ground and negative velY is rising. Posture 1 holds Down and posture
    // 2 presses Up only from the ground. Posture 3 also has Up held in the air, but only once the
    // dummy falls: velY 2 expects it, velY -2 does not.
    const struct
    {
        int posture;
        double y;
        float velY;
        bool up;
        bool down;
    } cases[] = {
        {0, 0, 0, false, false}, {1, 0, 0, false, true}, {2, 0, 0, true, false}, {2, -30, -2, false, false},
        {3, 0, 0, true, false},  {3, -30, -2, false, false}, {3, -30, 2, true, false},
    };
    for (const auto& c : cases) {
        // A new rig for each row keeps held keys and a running countdown from leaking into the
        // next one.
        DummyRig rig;
        Engine::MPlayer& dummy = *rig.ai;
        dummy.ai.dummyMode = c.posture;
        // Forward is held beforehand to prove that the update releases a leftover direction. The
        // airborne rows likewise begin with Up held, so an expected false means that it was let
        // go.
        dummy.cmdBuffer.insertKey(Keys::Forward);
        dummy.pos.y = c.y;
        dummy.vel.y = c.velY;
        if (c.y != 0)
            dummy.cmdBuffer.insertKey(Keys::Up);
        dummy.updateAI();
        SCOPED_TRACE(c.posture);
        SCOPED_TRACE(c.y);
        SCOPED_TRACE(c.velY);
        EXPECT_EQ(dummy.cmdBuffer.isHeld(Keys::Up), c.up);
        EXPECT_EQ(dummy.cmdBuffer.isHeld(Keys::Down), c.down);
        EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::Forward));
    }
}

TEST(AIDummy, CrouchingDummyMovesAfterAJam)
{
    DummyRig rig;
    Engine::MPlayer& dummy = *rig.ai;
    dummy.ai.dummyMode = 1;
    dummy.ai.distanceX = 50;
    dummy.pos.x = 120;
    // With Down already held, the crouching posture releases it and starts a countdown of 5. The
    // dummy does not walk in that same update, although 120 is beyond its distance of 50. Six
    // updates later the pause is over and it walks forward.
    dummy.cmdBuffer.insertKey(Keys::Down);
    dummy.updateAI();
    EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::Down));
    EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::Forward));
    EXPECT_EQ(dummy.ai.work.jamCountdown, 5);
    for (int tick = 0; tick < 6; ++tick)
        dummy.updateAI();
    EXPECT_TRUE(dummy.cmdBuffer.isHeld(Keys::Forward));
}

TEST(AIDummy, ZeroDistanceAndOtherControls)
{
    DummyRig rig;
    Engine::MPlayer& dummy = *rig.ai;
    // Distance 0 keeps no bound: the dummy only stands.
    dummy.ai.distanceX = 0;
    dummy.ai.distanceY = 0;
    // Both players now stand at x 0, so the position is also checked to stay finite with no
    // distance between them.
    dummy.pos.x = 0;
    dummy.updateAI();
    EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::Forward));
    EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::Back));
    EXPECT_TRUE(std::isfinite(dummy.pos.x));
    // Control 1 hands the dummy to the AI, whose level 9 waits idle.
    dummy.ai.dummyControl = 1;
    // Under control 0 this setting presses A on the first update, so A staying up shows that the
    // dummy's own handling was passed over.
    dummy.ai.buttonJam = 1;
    dummy.updateAI();
    EXPECT_FALSE(dummy.cmdBuffer.isHeld(Keys::A));
    // A human dummy is not driven at all.
    dummy.ai.controlled = false;
    dummy.ai.dummyControl = 2;
    // B is pressed from outside and must survive the update, which shows that the keys of an
    // uncontrolled player are left alone.
    dummy.cmdBuffer.insertKey(Keys::B);
    Engine::g_system->roundState = Engine::MGameSystem::RoundKO;
    dummy.updateAI();
    EXPECT_TRUE(dummy.cmdBuffer.isHeld(Keys::B));
}

TEST(AIDummy, ANewRoundKeepsTheSettingsAndClearsTheWork)
{
    DummyRig rig;
    Engine::MPlayer& dummy = *rig.ai;
    dummy.ai.dummyControl = 1;
    dummy.ai.dummyMode = 3;
    dummy.ai.guardMode = 1;
    dummy.ai.distanceX = 150;
    dummy.ai.distanceY = 100;
    dummy.ai.buttonJam = 4;
    // The work fields get values that differ from their cleared ones, so that the reset shows. A
    // countdown of 3 left over would delay the dummy's first press in the new round.
    dummy.ai.work.state = Engine::MAIWork::React;
    dummy.ai.work.jamCountdown = 3;
    dummy.reset();
    EXPECT_EQ(dummy.ai.dummyControl, 1);
    EXPECT_EQ(dummy.ai.dummyMode, 3);
    EXPECT_EQ(dummy.ai.guardMode, 1);
    EXPECT_EQ(dummy.ai.distanceX, 150);
    EXPECT_EQ(dummy.ai.distanceY, 100);
    EXPECT_EQ(dummy.ai.buttonJam, 4);
    EXPECT_EQ(dummy.ai.work.state, Engine::MAIWork::Idle);
    EXPECT_EQ(dummy.ai.work.jamCountdown, 0);
}

} // namespace
