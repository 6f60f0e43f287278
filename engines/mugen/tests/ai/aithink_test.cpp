// The decision machine against a seeded match generator: the act timer, the reacting level
// 9, the come-here trip, key release outside the fight, events and bad opponents.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/ai/maikeys.h"
#include "engine/gameplay/ai/maitablequeries.h"
#include "engine/gameplay/player/mplayer.h"

#include "ai/airig.h"

#include <gtest/gtest.h>

namespace {

using AITest::AIRig;
using Engine::MAITable;
using Engine::MAIWork;
namespace Keys = Engine::MAIKeys;

TEST(AIThink, ActTimerHalvesWithDistance)
{
    struct Case
    {
        int distance;
        int draw;
        bool acts;
    };
    // rand % 60, halved at 99 and below, again at 49 and below: acting needs 0 in the end.
    const Case cases[] = {{40, 3, true},  {40, 4, false}, {60, 1, true},
                          {60, 2, false}, {200, 0, true}, {200, 1, false}};
    for (const Case& c : cases) {
        AIRig rig;
        rig.ai->ai.difficulty = 4;
        rig.foe->pos.x = c.distance;
        rig.seedNextDraw(60, c.draw);
        rig.ai->aiThink();
        SCOPED_TRACE(c.distance);
        SCOPED_TRACE(c.draw);
        EXPECT_EQ(rig.ai->ai.work.state == MAIWork::Act, c.acts);
    }
}

TEST(AIThink, LevelNineOnlyReacts)
{
    AIRig rig;
    Engine::MPlayer& ai = *rig.ai;
    for (int tick = 0; tick < 600; ++tick) {
        ai.updateAI();
        ASSERT_EQ(ai.ai.work.state, MAIWork::Idle) << tick;
    }
    // The foe's move: startup 10, attack over at 20, control at 30.
    MAITable move = AITest::moveTable(200, 10, 20, 30, 7);
    move.guardFlags = 8;
    // The AI's own counter: starts within 2 ticks and reaches 0..60 in front.
    const MAITable counter = AITest::moveTable(210, 2, 6, 12, 5);
    MAITable& own = *ai.aiHints.ground->itemAt(ai.aiHints.ground->add(0, 210, counter));
    AITest::setReach(own.attackReach, 0, -60, 60, -50);
    rig.foeStarts(move, 200);
    ai.updateAI();
    ASSERT_TRUE(ai.ai.work.tracking);
    EXPECT_EQ(ai.ai.work.state, MAIWork::React);
    EXPECT_TRUE(ai.ai.work.crouchGuard);
    for (int tick = 1; tick < 20; ++tick) {
        ai.updateAI();
        ASSERT_EQ(ai.ai.work.state, MAIWork::React) << tick;
        EXPECT_EQ(ai.ai.forcedCommands[0], -1);
    }
    // The attack is over: the counter is chosen and its command forced at once.
    ai.updateAI();
    EXPECT_EQ(ai.ai.work.state, MAIWork::Perform);
    EXPECT_EQ(ai.ai.work.chosen, &own);
    EXPECT_EQ(ai.ai.forcedCommands[0], 5);
    EXPECT_EQ(ai.ai.forcedCommands[1], -1);
    // The forced labels last one tick; the move over, the AI idles again.
    ai.moveType = 1;
    ai.updateAI();
    EXPECT_EQ(ai.ai.forcedCommands[0], -1);
    EXPECT_EQ(ai.ai.work.state, MAIWork::Perform);
    ai.moveType = 0;
    ai.updateAI();
    EXPECT_EQ(ai.ai.work.state, MAIWork::Idle);
}

TEST(AIThink, ReactingAIGuardsWhileTheAttackLasts)
{
    struct Case
    {
        std::int32_t guardFlags;
        bool crouching;
        bool down;
    };
    // Low only: crouch; high only: stand; either: stay as it is.
    const Case cases[] = {{8, false, true}, {4, true, false}, {12, true, true}, {12, false, false}};
    for (const Case& c : cases) {
        AIRig rig;
        Engine::MPlayer& ai = *rig.ai;
        ai.stateType = c.crouching ? 2 : 1;
        MAITable move = AITest::moveTable(200, 10, 20, 30, 7);
        move.guardFlags = c.guardFlags;
        ai.cmdBuffer.insertKey(Keys::Forward);
        ai.cmdBuffer.insertKey(Keys::Up);
        rig.foeStarts(move, 200);
        // The guard waits for the attack to come within guard distance.
        ai.updateAI();
        ASSERT_EQ(ai.ai.work.state, MAIWork::React);
        EXPECT_TRUE(ai.cmdBuffer.isHeld(Keys::Forward));
        ai.ai.work.attackNear = true;
        ai.aiThink();
        SCOPED_TRACE(c.guardFlags);
        SCOPED_TRACE(c.crouching);
        EXPECT_TRUE(ai.cmdBuffer.isHeld(Keys::Back));
        EXPECT_FALSE(ai.cmdBuffer.isHeld(Keys::Forward));
        EXPECT_FALSE(ai.cmdBuffer.isHeld(Keys::Up));
        EXPECT_EQ(ai.cmdBuffer.isHeld(Keys::Down), c.down);
    }
}

TEST(AIThink, ActingAIAttacksUpClose)
{
    AIRig rig;
    Engine::MPlayer& ai = *rig.ai;
    ai.ai.difficulty = 8;
    rig.foe->pos.x = 20;
    ai.ai.work.state = MAIWork::Act;
    int buttons = 0;
    for (int tick = 0; tick < 60; ++tick) {
        ai.aiThink();
        ASSERT_EQ(ai.ai.work.state, MAIWork::Act);
        for (unsigned key = Keys::A; key <= Keys::Z; ++key)
            buttons += ai.cmdBuffer.isHeld(key);
        while (const unsigned key = ai.ai.work.delayedKeys.consumeKey())
            buttons += (key & 0xF) >= Keys::A;
    }
    // Up close a level-8 attack is tried on more than half the ticks.
    EXPECT_GT(buttons, 30);
    // The foe starting a move ends the action.
    MAITable move = AITest::moveTable(200, 10, 20, 30, 7);
    rig.foeStarts(move, 200);
    ai.aiThink();
    EXPECT_NE(ai.ai.work.state, MAIWork::Act);
}

TEST(AIThink, MoveThatCannotReachIsNotFeared)
{
    AIRig rig;
    MAITable move = AITest::moveTable(200, 10, 20, 30, 7);
    rig.foe->pos.x = 200;
    rig.foeStarts(move, 200);
    rig.ai->updateAI();
    EXPECT_TRUE(rig.ai->ai.work.tracking);
    EXPECT_EQ(rig.ai->ai.work.state, MAIWork::Idle);
}

TEST(AIThink, ReleasesEveryKeyOutsideTheFight)
{
    for (int round : {Engine::MGameSystem::RoundIntro, Engine::MGameSystem::RoundKO, Engine::MGameSystem::RoundWin}) {
        AIRig rig;
        Engine::MCommandBuffer& keys = rig.ai->cmdBuffer;
        for (unsigned key : {Keys::Up, Keys::Back, Keys::A, Keys::Z, Keys::S})
            keys.insertKey(key);
        Engine::g_system->roundState = round;
        rig.ai->updateAI();
        SCOPED_TRACE(round);
        for (unsigned key = Keys::Up; key <= Keys::S; ++key)
            EXPECT_FALSE(keys.isHeld(key)) << key;
    }
}

TEST(AIThink, ComeHereWalksToTheTarget)
{
    AIRig rig;
    Engine::MPlayer& ai = *rig.ai;
    // The target floats above: without gravity no jump can be measured, so the AI walks.
    ai.constants.yaccel = 0;
    rig.foe->pos = {200, -30, 0};
    rig.foe->cmdBuffer.insertKey(Keys::S);
    ai.aiThink();
    ASSERT_EQ(ai.ai.work.state, MAIWork::Travel);
    ASSERT_EQ(ai.ai.work.travel.count, 1);
    EXPECT_EQ(ai.ai.work.travel.waypoints[0].mode, Engine::MAITravel::Walk);
    EXPECT_EQ(ai.ai.work.travel.waypoints[0].x, 160);
    rig.foe->cmdBuffer.insertKey(Keys::S | Keys::Release);
    for (double x : {0.0, 80.0, 158.5}) {
        ai.pos.x = x;
        ai.aiThink();
        EXPECT_TRUE(ai.cmdBuffer.isHeld(Keys::Forward)) << x;
        EXPECT_FALSE(ai.cmdBuffer.isHeld(Keys::Up)) << x;
    }
    ai.pos.x = 160.2;
    ai.aiThink();
    EXPECT_FALSE(ai.cmdBuffer.isHeld(Keys::Forward));
    EXPECT_EQ(ai.ai.work.state, MAIWork::Idle);
}

TEST(AIThink, EventsGoOnlyToOtherAIsAndAreBounded)
{
    AIRig rig;
    rig.foe->ai.controlled = false;
    for (int i = 0; i < 15; ++i)
        rig.foe->registerToAIs(1, -1, nullptr);
    rig.ai->registerToAIs(1, -1, nullptr);
    EXPECT_EQ(rig.ai->ai.work.eventCount, MAIWork::EventCapacity);
    EXPECT_EQ(rig.foe->ai.work.eventCount, 0);
    // Only a state entry asks the fight frame to report the player free later.
    EXPECT_FALSE(rig.foe->ai.work.registrationPending);
    rig.foe->registerToAIs(0, 200, nullptr);
    EXPECT_TRUE(rig.foe->ai.work.registrationPending);
    // Events are spent by the tick that reads them.
    rig.ai->aiThink();
    EXPECT_EQ(rig.ai->ai.work.eventCount, 0);
}

TEST(AIThink, OpponentWithoutTablesGivesNoCounters)
{
    AIRig rig;
    rig.foe->aiHints.reset();
    rig.ai->aiHints.reset();
    MAITable move = AITest::moveTable(200, 0, 0, 0, 7);
    rig.foe->stateNo = 200;
    rig.foe->registerToAIs(0, 200, nullptr);
    rig.ai->ai.work.tracking = true;
    rig.ai->ai.work.opponent = rig.foe;
    rig.ai->ai.work.opponentMove = move;
    EXPECT_EQ(Engine::aiUpdateTables(rig.ai), 0);
    EXPECT_EQ(rig.ai->ai.work.candidates[0], nullptr);
    for (int level = 1; level <= 9; ++level) {
        rig.ai->ai.difficulty = level;
        for (int tick = 0; tick < 50; ++tick)
            rig.ai->updateAI();
    }
    EXPECT_FALSE(rig.ai->ai.work.state == MAIWork::Perform);
}

TEST(AIThink, EveryLevelPlaysAgainstRepeatedMoves)
{
    for (int level = 1; level <= 9; ++level) {
        AIRig rig;
        rig.ai->ai.difficulty = level;
        MAITable move = AITest::moveTable(200, 5, 9, 15, 7);
        rig.ai->aiHints.ground->add(0, 210, AITest::moveTable(210, 2, 6, 12, 5));
        for (int tick = 0; tick < 400; ++tick) {
            if (tick % 40 == 0)
                rig.foeStarts(move, 200);
            rig.ai->updateAI();
            const MAIWork& work = rig.ai->ai.work;
            ASSERT_GE(work.state, MAIWork::Idle);
            ASSERT_LE(work.state, MAIWork::Act);
            ASSERT_LE(work.candidateCount, MAIWork::CandidateCapacity);
        }
    }
}

} // namespace
