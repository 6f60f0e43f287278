// The AI's share of a fight frame: two level-8 AIs thinking, pressing keys and recording
// their moves, each with 48 learned tables to score whenever it tries a counter against the
// opponent's recurring move. The anchor is the same tick with the recorders only, so
// the ratio is what the thinking adds; either set against the 16.7 ms of a 60 Hz frame.
#include "engine/gameplay/player/mplayer.h"

#include "ai/airig.h"

#include <benchmark/benchmark.h>

namespace {

void fillTables(Engine::MPlayer& player)
{
    for (int i = 0; i < 48; ++i) {
        Engine::MAITable table = AITest::moveTable(300 + i, 2, 6, 40, 5);
        AITest::setReach(table.attackReach, 0, -60, 60, -50);
        player.aiHints.ground->add(0, 300 + i, table);
    }
}

void runTicks(benchmark::State& state, bool thinking)
{
    AITest::AIRig rig;
    rig.ai->ai.difficulty = 8;
    rig.foe->ai.controlled = true;
    rig.foe->ai.difficulty = 8;
    fillTables(*rig.ai);
    fillTables(*rig.foe);
    Engine::MAITable move = AITest::moveTable(200, 30, 60, 90, 7);
    int tick = 0;
    for (auto _ : state) {
        if (tick++ % 60 == 0)
            rig.foeStarts(move, 200);
        if (thinking) {
            rig.ai->updateAI();
            rig.foe->updateAI();
        }
        rig.ai->updateAITables(true);
        rig.foe->updateAITables(true);
        benchmark::DoNotOptimize(rig.ai->cmdBuffer);
    }
}

void BM_AITwoPlayersTick(benchmark::State& state) { runTicks(state, true); }
BENCHMARK(BM_AITwoPlayersTick);

void BM_AIRecordersOnlyTick(benchmark::State& state) { runTicks(state, false); }
BENCHMARK(BM_AIRecordersOnlyTick);

} // namespace
