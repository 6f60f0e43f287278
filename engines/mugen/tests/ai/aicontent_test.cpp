// Real content: Syo Kirishima's learned tables, read from its aistate.cns, reach the AI of
// a player made from it, which recognises the opponent's moves by them.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/ai/maitablequeries.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include "gameplay/gamefolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Engine::g_system;
using Engine::MAIWork;
using Engine::MPlayer;

TEST(AIContent, SyoKirishimasTablesReachItsAI)
{
    GameFolder game("corpus");
    ASSERT_TRUE(game.started());
    Engine::MReleased<Engine::MCharacterData> syo(g_system->loadCharacter("chars/Syo Kirishima/", "Syo Kirishima.def"));
    ASSERT_TRUE(syo);
    ASSERT_TRUE(syo->aiHints.ground && syo->aiHints.air);
    EXPECT_EQ(syo->aiHints.ground->count(), 32u);
    EXPECT_EQ(syo->aiHints.air->count(), 6u);

    std::unique_ptr<Engine::MPlayerList> list(new Engine::MPlayerList);
    Engine::MPlayerList* previous = g_system->playerList;
    g_system->playerList = list.get();
    g_system->roundState = Engine::MGameSystem::RoundFight;
    g_system->activePause = -1;
    g_system->matchRng.seed(99);
    for (int slot : {1, 2}) {
        list->setSlot(slot, MPlayer::create(syo.get()));
        list->usePlayer(slot, true);
        list->at(slot)->team = slot;
    }
    MPlayer& ai = *list->at(1);
    MPlayer& foe = *list->at(2);
    EXPECT_EQ(ai.aiHints.ground->count(), 32u);
    EXPECT_EQ(ai.aiHints.air->count(), 6u);
    ai.ai.controlled = true;
    ai.ai.difficulty = 9;
    ai.enemy = &foe;
    foe.enemy = &ai;
    foe.facing = -1;
    foe.pos.x = 50;

    // The foe enters state 1100 by a command, as the state machine reports it.
    foe.stateNo = 1100;
    foe.beginAIRecording(foe.aiHints.ground.get());
    ASSERT_TRUE(foe.ai.work.stateTable);
    EXPECT_EQ(foe.ai.work.stateTable->stateNo, 1100);
    foe.moveType = 1;
    foe.registerToAIs(0, 1100, foe.aiHints.ground.get());
    ai.updateAI();
    const MAIWork& work = ai.ai.work;
    ASSERT_TRUE(work.tracking);
    EXPECT_EQ(work.opponent, &foe);
    EXPECT_EQ(std::memcmp(&work.opponentMove, foe.ai.work.stateTable, sizeof work.opponentMove), 0);
    // Its own learned moves answer it: at least one of them counters state 1100.
    const int candidates = Engine::aiUpdateTables(&ai);
    ASSERT_GT(candidates, 0);
    EXPECT_LE(candidates, MAIWork::CandidateCapacity);
    EXPECT_EQ(work.candidates[candidates], nullptr);
    EXPECT_GE(ai.aiHints.ground->find(0, work.candidates[0]->stateNo), 0);

    list.reset();
    g_system->playerList = previous;
}

} // namespace
