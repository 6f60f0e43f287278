// Fixture characters fighting through their state machines: set A in pairs, idle and with a
// scripted command sequence, and every corpus character that loads, 600 ticks each, with no
// critical error.
#include "statemachine/fixturegame.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using MachineTest::FixtureGame;

TEST(FixtureRuns, SetACharactersInPairs)
{
    FixtureGame game;
    ASSERT_TRUE(game.started());
    Engine::MCharacterData* raptor = game.load("raptor", "raptor.def");
    Engine::MCharacterData* ryuu = game.load("ryuu", "ryuu.def");
    Engine::MCharacterData* sonic = game.load("sonic", "sonic.def");
    ASSERT_TRUE(raptor && ryuu && sonic);
    const std::pair<Engine::MCharacterData*, Engine::MCharacterData*> pairs[] = {
        {raptor, ryuu}, {ryuu, sonic}, {sonic, raptor}};
    for (const auto& pair : pairs) {
        for (bool commands : {false, true}) {
            SCOPED_TRACE(std::string(pair.first->name) + " and " + pair.second->name + (commands ? ", commands" : ""));
            game.fight(pair.first, pair.second);
            EXPECT_TRUE(game.run(600, commands));
        }
    }
}

TEST(FixtureRuns, EveryCorpusCharacterThatLoads)
{
    FixtureGame game("corpus");
    ASSERT_TRUE(game.started());
    int ran = 0;
    for (const auto& character : FixtureGame::characters("corpus")) {
        Engine::MCharacterData* data = game.load(character.first, character.second);
        if (!data)
            continue;
        SCOPED_TRACE(character.second);
        game.fight(data, data);
        EXPECT_TRUE(game.run(600, true));
        ++ran;
    }
    EXPECT_GE(ran, 13);
}

// A character against a second load of itself, mirrored, both holding the same commands: side
// 1 is stepped one trigger line or controller a call, side 2 runs each tick in one call, and
// tick for tick, drawing the same random numbers, they stand in the same state with the same
// (mirrored) motion, life, power and variables.
TEST(FixtureRuns, SteppingSideOneMatchesTheWholeTicksOfSideTwo)
{
    FixtureGame game;
    ASSERT_TRUE(game.started());
    for (const char* name : {"raptor", "ryuu", "sonic"}) {
        SCOPED_TRACE(name);
        Engine::MCharacterData* stepped = game.load(name, std::string(name) + ".def");
        Engine::MCharacterData* whole = game.load(name, std::string(name) + ".def");
        ASSERT_TRUE(stepped && whole);
        game.fight(stepped, whole);
        Engine::MPlayer& side1 = *Engine::g_system->playerList->at(1);
        Engine::MPlayer& side2 = *Engine::g_system->playerList->at(2);
        std::set<int> states;
        for (int t = 0; t < 600; ++t) {
            // Both draw the same random numbers.
            const std::uint64_t seed = Engine::g_system->rng.x;
            ASSERT_TRUE(game.step(side1, true));
            Engine::g_system->rng.x = seed;
            ASSERT_TRUE(game.step(side2, true));
            game.advance();
            const auto first = MachineTest::PlayerTrace::of(side1);
            auto second = MachineTest::PlayerTrace::of(side2);
            second.pos[0] = -second.pos[0];
            second.vel[0] = -second.vel[0];
            ASSERT_TRUE(first == second) << "tick " << t << "\n" << describe(first) << "\n" << describe(second);
            states.insert(first.stateNo);
        }
        EXPECT_GT(states.size(), 3u);
    }
}

} // namespace
