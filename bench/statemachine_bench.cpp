// The players' state machine: one tick of two fixture characters fighting with a scripted
// command sequence, against the 16.7 ms of a frame at 60 Hz (the logic's share should stay
// within a quarter of it); and a player stepped line by line, as side 1 runs under the
// debugger, against the same player run in one call a tick.
#include "common/benchfight.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/support/criticalerror.h"

#include <benchmark/benchmark.h>

namespace {

using Engine::MPlayer;

// The fight's player with its power bar full size.
MPlayer& place(BenchFight& fight, int slot, int character, int team)
{
    MPlayer& player = fight.place(slot, character, team);
    player.powerMax = player.constants.power;
    return player;
}

// One tick of the player with the script's command of the tick held; false on a critical
// error.
bool runTick(MPlayer& player, int tick)
{
    for (auto& active : player.commandActive)
        active = false;
    const Engine::MCommands& commands = player.charData->commands;
    player.commandActive[(tick / 6) % commands.labelCounter] = true;
    try {
        while (player.executeStateMachine()) {
        }
        // The animation advances as the fight frame advances it, outside hit pause.
        if (player.hitPauseTime == 0)
            player.animState->tick();
    } catch (const char*) {
        return false;
    }
    return true;
}

void BM_StateMachineFightTick(benchmark::State& state)
{
    BenchFight fight;
    fight.loadCharacters();
    if (!fight.ready()) {
        state.SkipWithError("fixture characters did not load");
        return;
    }
    MPlayer& first = place(fight, 1, 0, 1);
    MPlayer& second = place(fight, 2, 1, 2);
    first.enemy = &second;
    second.enemy = &first;
    int tick = 0;
    for (auto _ : state) {
        if (!runTick(first, tick) || !runTick(second, tick)) {
            state.SkipWithError(Engine::g_lastError);
            return;
        }
        ++Engine::g_system->gameTick;
        ++tick;
    }
    state.counters["frame_share_of_16.7ms"] = benchmark::Counter(
        16.7e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// range(0): 1 steps the player as side 1 (one trigger line or controller a call), 0 runs it
// on side 2, each tick in one call.
void BM_StateMachinePlayerTick(benchmark::State& state)
{
    BenchFight fight;
    fight.loadCharacters();
    if (!fight.ready()) {
        state.SkipWithError("fixture characters did not load");
        return;
    }
    const bool stepped = state.range(0) == 1;
    MPlayer& player = place(fight, stepped ? 1 : 2, 1, stepped ? 1 : 2);
    int tick = 0;
    for (auto _ : state) {
        if (!runTick(player, tick)) {
            state.SkipWithError(Engine::g_lastError);
            return;
        }
        ++Engine::g_system->gameTick;
        ++tick;
    }
    state.SetLabel(stepped ? "stepped, side 1" : "whole, side 2");
}

} // namespace

BENCHMARK(BM_StateMachineFightTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateMachinePlayerTick)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
