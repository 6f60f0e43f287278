// The players' state machine: one tick of two fixture characters fighting with a scripted
// command sequence, against the 16.7 ms of a frame at 60 Hz (the logic's share should stay
// within a quarter of it); and a player stepped line by line, as side 1 runs under the
// debugger, against the same player run in one call a tick.
#include "common/benchapplication.h"
#include "common/benchgame.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/support/criticalerror.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Engine::MPlayer;

// The players of a fight in a player table of their own, on the started game.
class BenchFight
{
public:
    BenchFight() : m_game("content")
    {
        if (!m_game.started())
            return;
        Engine::g_system->playerList = &m_list;
        Engine::g_system->activePause = -1;
        m_list.slotCount = 4;
        for (const char* name : {"raptor", "ryuu"}) {
            const QByteArray folder = QByteArray("chars/") + name + "/";
            m_data.emplace_back(Engine::g_system->loadCharacter(folder.constData(), (QByteArray(name) + ".def").constData()));
        }
    }
    ~BenchFight()
    {
        for (int slot = 1; slot <= 2; ++slot)
            m_list.clearSlot(slot);
        if (Engine::g_system)
            Engine::g_system->playerList = nullptr;
        for (Engine::MCharacterData* data : m_data) {
            if (data)
                data->release();
        }
    }
    bool ready() const { return m_game.started() && m_data[0] && m_data[1]; }

    MPlayer& place(int slot, int character, int team)
    {
        MPlayer* player = MPlayer::create(m_data[std::size_t(character)]);
        m_list.setSlot(slot, player);
        m_list.usePlayer(slot, true);
        player->slot = slot;
        player->team = team;
        player->reset();
        player->lifeMax = player->constants.life;
        player->life = player->lifeMax;
        player->powerMax = player->constants.power;
        player->facing = team == 1 ? 1 : -1;
        player->pos.x = team == 1 ? -70 : 70;
        return *player;
    }

    // One tick of the player with the script's command of the tick held; false on a
    // critical error.
    static bool tick(MPlayer& player, int tick)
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

private:
    BenchGame m_game;
    Engine::MPlayerList m_list;
    std::vector<Engine::MCharacterData*> m_data;
};

void BM_StateMachineFightTick(benchmark::State& state)
{
    ensureBenchApplication();
    BenchFight fight;
    if (!fight.ready()) {
        state.SkipWithError("fixture characters did not load");
        return;
    }
    MPlayer& first = fight.place(1, 0, 1);
    MPlayer& second = fight.place(2, 1, 2);
    first.enemy = &second;
    second.enemy = &first;
    int tick = 0;
    for (auto _ : state) {
        if (!BenchFight::tick(first, tick) || !BenchFight::tick(second, tick)) {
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
    ensureBenchApplication();
    BenchFight fight;
    if (!fight.ready()) {
        state.SkipWithError("fixture characters did not load");
        return;
    }
    const bool stepped = state.range(0) == 1;
    MPlayer& player = fight.place(stepped ? 1 : 2, 1, stepped ? 1 : 2);
    int tick = 0;
    for (auto _ : state) {
        if (!BenchFight::tick(player, tick)) {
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
