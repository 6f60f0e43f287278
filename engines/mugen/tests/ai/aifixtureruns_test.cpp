// Every character of both fixture sets that loads fights raptor, both driven by the AI at
// levels 1, 4 and 8, for 600 ticks of their state machines: no critical error, positions
// stay numbers. The labels the AI forces are held active as the command matching will.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "support/finiteplayer.h"

#include "statemachine/fixturegame.h"

#include "support/kvtest.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using Engine::MPlayer;

void holdForcedLabels(MPlayer& player)
{
    for (auto& active : player.commandActive)
        active = false;
    for (std::int32_t label : player.ai.forcedCommands) {
        if (label == -1)
            break;
        if (label >= 0 && label < MPlayer::CommandCount)
            player.commandActive[label] = true;
    }
}

// A player that entered a state tells the AIs once it is free again, as the fight frame will.
void registerWhenFree(MPlayer& player)
{
    const bool free = (player.moveType == 0 && player.ctrl) || player.moveType == 2 || !player.stateOwner.isOwn();
    if (player.ai.work.registrationPending && free) {
        player.registerToAIs(1, -1, nullptr);
        player.ai.work.registrationPending = false;
    }
}

// One tick in the fight frame's order: the AI, the state machines, the recorders.
bool tick(MachineTest::FixtureGame& game)
{
    Engine::MPlayerList& list = *Engine::g_system->playerList;
    for (int slot = 1; slot <= 2; ++slot)
        registerWhenFree(*list.at(slot));
    for (int slot = list.first; slot <= list.last; ++slot)
        if (MPlayer* player = list.at(slot); player && player->active)
            player->updateAI();
    for (int slot = list.first; slot <= list.last; ++slot) {
        MPlayer* player = list.at(slot);
        if (!player || !player->active)
            continue;
        if (!player->isHelper)
            holdForcedLabels(*player);
        if (!game.step(*player, false))
            return false;
    }
    for (int slot = list.last; slot >= list.first; --slot)
        if (MPlayer* player = list.at(slot); player && player->active)
            player->updateAITables(true);
    game.advance();
    return true;
}

using EngineTest::finite;

void fightRaptor(const char* root)
{
    MachineTest::FixtureGame game(root);
    ASSERT_TRUE(game.started());
    // The corpus has no raptor: it comes from set A's folder.
    const QString raptorFolder = KVTest::fixturePath(QStringLiteral("chars/raptor"));
    const std::string raptorName = QDir(QDir::current().filePath(QStringLiteral("chars")))
                                       .relativeFilePath(raptorFolder)
                                       .toStdString();
    Engine::MCharacterData* raptor = game.load(raptorName, "raptor.def");
    ASSERT_TRUE(raptor);
    Engine::MGameSystem& block = *Engine::g_system;
    block.roundState = Engine::MGameSystem::RoundFight;
    block.activePause = -1;
    // Without the command matching the keys the AI presses do nothing yet: "ai.cheat" lets
    // it force command labels directly.
    block.aiCheat = 1;
    struct
    {
        int runs = 0;
        int moving = 0;
        int learned = 0;
        int trackedTicks = 0;
    } totals;
    int ran = 0;
    for (const auto& character : MachineTest::FixtureGame::characters(root)) {
        Engine::MCharacterData* data = game.load(character.first, character.second);
        if (!data)
            continue;
        for (int level : {1, 4, 8}) {
            SCOPED_TRACE(character.second + " at level " + std::to_string(level));
            block.matchRng.seed(std::uint64_t(level) * 7919);
            game.fight(data, raptor);
            MPlayer& first = *block.playerList->at(1);
            MPlayer& second = *block.playerList->at(2);
            for (MPlayer* player : {&first, &second}) {
                player->ai.controlled = true;
                player->ai.difficulty = level;
            }
            const unsigned known = first.aiHints.ground ? first.aiHints.ground->count() : 0;
            std::set<int> states;
            for (int t = 0; t < 600; ++t) {
                ASSERT_TRUE(tick(game)) << "tick " << t;
                ASSERT_TRUE(finite(first) && finite(second)) << "tick " << t;
                states.insert(first.stateNo);
                totals.trackedTicks += first.ai.work.tracking;
            }
            totals.moving += states.size() > 1;
            totals.learned += first.aiHints.ground ? int(first.aiHints.ground->count() - known) : 0;
            ++totals.runs;
        }
        ++ran;
    }
    EXPECT_GE(ran, 3);
    // The AI moves its player, learns its moves and follows the opponent's.
    EXPECT_GE(totals.moving * 2, totals.runs);
    EXPECT_GT(totals.learned, 0);
    EXPECT_GT(totals.trackedTicks, 0);
}

TEST(AIFixtureRuns, SetACharactersAgainstRaptor)
{
    fightRaptor("content");
}

TEST(AIFixtureRuns, CorpusCharactersAgainstRaptor)
{
    fightRaptor("corpus");
}

} // namespace
