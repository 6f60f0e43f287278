// The recorder: a move started by a command is measured (startup, active end, control and
// end, reach, damage), its attack begun by a HitDef or a projectile, and learned into the
// player's table of its state.
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/projectile/mprojectile.h"
#include "engine/gameplay/projectile/mprojectiles.h"

#include "ai/airig.h"

#include <gtest/gtest.h>

namespace {

TEST(AIRecorder, LearnsAMoveIntoItsStateTable)
{
    AITest::AIRig rig;
    Engine::MPlayer& foe = *rig.foe;
    Engine::MAITable unknown = AITest::moveTable(200, 0, 0, 0, 7);
    rig.foeStarts(unknown, 200);
    for (int tick = 0; tick < 3; ++tick)
        foe.updateAITables(true);
    foe.hitDef.active = true;
    foe.hitDef.guardFlag = 8;
    foe.hitDef.attr = 0x11;
    foe.hitDef.damage = 40;
    foe.updateAITables(true);
    foe.moveContact = 2;
    foe.hitCounters[1] = 1;
    foe.updateAITables(true);
    // Paused ticks do not count; the attack is still active in them.
    foe.hitPauseTime = 4;
    foe.updateAITables(true);
    foe.hitPauseTime = 0;
    foe.hitDef.active = false;
    foe.moveType = 0;
    foe.ctrl = true;
    foe.updateAITables(true);

    EXPECT_EQ(foe.ai.work.recorder.phase, Engine::MAIRecorder::Off);
    EXPECT_EQ(foe.ai.work.stateTable, nullptr);
    const int found = foe.aiHints.ground->find(0, 200);
    ASSERT_GE(found, 0);
    const Engine::MAITable& learned = *foe.aiHints.ground->itemAt(found);
    EXPECT_FLOAT_EQ(learned.startup.duration.mean, 3);
    EXPECT_FLOAT_EQ(learned.forms[Engine::MAITable::NoContact].duration.mean, 3);
    EXPECT_FLOAT_EQ(learned.forms[Engine::MAITable::Hit].duration.mean, 5);
    EXPECT_FLOAT_EQ(learned.toControl[Engine::MAITable::Hit].duration.mean, 5);
    EXPECT_FLOAT_EQ(learned.toEnd[Engine::MAITable::Hit].duration.mean, 5);
    EXPECT_FLOAT_EQ(learned.damage.mean, 40);
    EXPECT_EQ(learned.guardFlags, 8);
    EXPECT_EQ(learned.attr, 0x11);
    EXPECT_FLOAT_EQ(learned.attackReach.left.mean, 0);
    EXPECT_FLOAT_EQ(learned.attackReach.right.mean, 60);
    EXPECT_FLOAT_EQ(learned.attackReach.top.mean, -60);
    EXPECT_FLOAT_EQ(learned.attackReach.bottom.mean, -50);
    EXPECT_EQ(learned.inputCount, 1);

    // The same move without contact merges into the table: the hit form stays.
    rig.foeStarts(unknown, 200);
    foe.hitDef.active = true;
    foe.moveContact = 0;
    for (int tick = 0; tick < 2; ++tick)
        foe.updateAITables(true);
    foe.moveType = 0;
    foe.ctrl = true;
    foe.updateAITables(true);
    EXPECT_EQ(foe.aiHints.ground->count(), 1u);
    EXPECT_FLOAT_EQ(learned.forms[Engine::MAITable::Hit].duration.mean, 5);
    EXPECT_FLOAT_EQ(learned.startup.duration.mean, 0.95f * 3);
}

// A projectile the move launches begins its attack as an active HitDef would, and the attack
// lasts while that projectile flies.
TEST(AIRecorder, AProjectileLaunchedBeginsTheAttackWhileItFlies)
{
    AITest::AIRig rig;
    Engine::MPlayer& foe = *rig.foe;
    Engine::MAITable unknown = AITest::moveTable(220, 0, 0, 0, 7);
    rig.foeStarts(unknown, 220);
    foe.updateAITables(true);
    Engine::MProjectile shot;
    shot.id = 7;
    const int index = foe.projectiles->add(shot);
    ASSERT_GE(index, 0);
    foe.recordProjectileLaunch(7);
    foe.updateAITables(true);
    EXPECT_EQ(foe.ai.work.recorder.phase, Engine::MAIRecorder::AttackSeen);
    foe.updateAITables(true);
    foe.updateAITables(true);
    foe.projectiles->remove(index);
    foe.updateAITables(true);
    foe.moveType = 0;
    foe.ctrl = true;
    foe.updateAITables(true);
    const int found = foe.aiHints.ground->find(0, 220);
    ASSERT_GE(found, 0);
    const Engine::MAITable& learned = *foe.aiHints.ground->itemAt(found);
    EXPECT_FLOAT_EQ(learned.startup.duration.mean, 1);
    EXPECT_FLOAT_EQ(learned.forms[Engine::MAITable::NoContact].duration.mean, 3);
}

TEST(AIRecorder, LearnsTheReversalAttributeAsTheSecondMask)
{
    struct Case
    {
        const char* move;
        std::int32_t attr;
        std::int32_t reversalAttr;
    };
    // S, NA; and a ReversalDef catching SCA, AA.
    const Case cases[] = {{"HitDef", 9, 0}, {"ReversalDef", 0, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        AITest::AIRig rig;
        Engine::MPlayer& foe = *rig.foe;
        Engine::MAITable unknown = AITest::moveTable(210, 0, 0, 0, 7);
        rig.foeStarts(unknown, 210);
        foe.hitDef.active = true;
        foe.hitDef.attr = c.attr;
        foe.hitDef.reversalAttr = c.reversalAttr;
        foe.updateAITables(true);
        foe.hitDef.active = false;
        foe.moveType = 0;
        foe.ctrl = true;
        foe.updateAITables(true);
        const int found = foe.aiHints.ground->find(0, 210);
        ASSERT_GE(found, 0);
        EXPECT_EQ(foe.aiHints.ground->itemAt(found)->attr, c.attr);
        EXPECT_EQ(foe.aiHints.ground->itemAt(found)->attr2, c.reversalAttr);
    }
}

TEST(AIRecorder, KeepsTheHurtReachOfTheBasicStates)
{
    AITest::AIRig rig;
    Engine::MPlayer& ai = *rig.ai;
    ai.updateAITables(true);
    ASSERT_TRUE(ai.ai.work.hurtKnown[0]);
    EXPECT_FLOAT_EQ(ai.ai.work.hurtReach[0].left.mean, -10);
    EXPECT_FLOAT_EQ(ai.ai.work.hurtReach[0].top.mean, -80);
    EXPECT_FLOAT_EQ(ai.ai.work.hurtReach[0].right.mean, 10);
    EXPECT_FALSE(ai.ai.work.hurtKnown[1]);
    // A state outside the four keeps nothing.
    ai.stateNo = 200;
    ai.updateAITables(true);
    EXPECT_FALSE(ai.ai.work.hurtKnown[2]);
}

} // namespace
