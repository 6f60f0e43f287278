// The AI's part of a frame allocates nothing: 100 ticks of two AIs thinking, moving and
// recording their moves.
#include "engine/gameplay/player/mplayer.h"

#include "ai/airig.h"
#include "support/allocationcounter.h"

#include <gtest/gtest.h>

namespace {

TEST(AIFrame, HundredTicksAllocateNothing)
{
    AITest::AIRig rig;
    rig.ai->ai.difficulty = 8;
    rig.foe->ai.controlled = true;
    rig.foe->ai.difficulty = 8;
    Engine::MAITable move = AITest::moveTable(200, 5, 9, 15, 7);
    rig.ai->aiHints.ground->add(0, 210, AITest::moveTable(210, 2, 6, 12, 5));
    {
        EngineTest::AllocationCounter probe;
        delete new int(1);
        ASSERT_EQ(probe.count(), 1);
    }
    EngineTest::AllocationCounter counter;
    for (int tick = 0; tick < 100; ++tick) {
        if (tick % 25 == 0)
            rig.foeStarts(move, 200);
        if (tick % 25 == 20) {
            rig.foe->moveType = 0;
            rig.foe->ctrl = true;
            rig.foe->registerToAIs(1, -1, nullptr);
        }
        rig.ai->updateAI();
        rig.foe->updateAI();
        rig.ai->updateAITables(true);
        rig.foe->updateAITables(true);
    }
    EXPECT_EQ(counter.count(), 0);
    // The foe's moves were learned into its tables.
    EXPECT_GE(rig.foe->aiHints.ground->find(0, 200), 0);
}

} // namespace
