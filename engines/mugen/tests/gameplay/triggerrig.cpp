/*
 * Builds a fight with hand-set values in a game block and evaluates state-language expressions
 * against it. The constructor fills the game's fields, adds the players and then sets their
 * values; evaluate() compiles a text with compile(), executes it in a player's context and
 * destroys the compiled scope. Evaluations of one rig share its block and players, so state that
 * one expression changes is there for the next. takeLog() returns the collected messages and
 * empties the rings behind them.
 */
#include "gameplay/triggerrig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/states/expressioncompiler.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"

#include "gameplay/airtext.h"
#include "gameplay/charactertext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace GameplayTest {

namespace {

// A character that knows the commands "x" (0) and "y" (1) of the rig.
class CommandInfo : public Engine::MExecContextInfo
{
public:
    CommandInfo() { version = 0xE0000100u; }
    int commandNumber(const char* label) const override
    {
        return std::strcmp(label, "x") == 0 ? 0 : std::strcmp(label, "y") == 0 ? 1 : -1;
    }
};

// Returns heap data that the rig's MReleased members take over in the constructor.
Engine::MCharacterData* character(const char* name, const char* author)
{
    auto* data = new Engine::MCharacterData;
    std::strcpy(data->name, name);
    std::strcpy(data->author, author);
    data->constants.life = 1000;
    data->constants.power = 3000;
    data->constants.height = 60;
    data->constants.xscale = 1.25f;
    data->constants.groundFront = 16;
    data->constants.airFront = 12;
    // Action 200 has elements of 4, 5 and 6 ticks, starting at times 0, 4 and 9; a length of -1
    // holds its element for good.
    data->animations = parseAir("[Begin Action 0]\n0,0, 0,0, -1\n"
                                "[Begin Action 200]\n200,0, 0,0, 4\n200,1, 0,0, 5\n200,2, 0,0, 6\n");
    return data;
}

} // namespace

TriggerRig::TriggerRig()
    : m_block(QString()),
      m_kfmData(character("kfm", "Elecbyte")),
      m_otherData(character("ryu", "someone")),
      m_chunData(character("chun", "someone else"))
{
    Engine::MGameSystem& game = m_block.block();
    game.gameCoord.set(320, 240);
    game.gameTick = 321;
    game.roundState = 2;
    game.matchCounter = 4;
    game.humanSide = 1;
    game.loop.ticksPerSecond = 60;
    // A fixed seed makes random draws repeat from run to run.
    game.rng.seed(12345);
    game.stageVars[2] = 11;
    game.stageFVars[1] = 0.5f;
    // The counts match the lengths of the arrays allocated below, so valid indexes are 0 to 3 for
    // the ints and 0 to 1 for the floats.
    game.gameVarCount = 4;
    game.gameFVarCount = 2;
    game.gameVars = static_cast<int*>(Engine::MMemory::allocArray(4, sizeof(int)));
    game.gameFVars = static_cast<float*>(Engine::MMemory::allocArray(2, sizeof(float)));
    game.gameVars[0] = 77;
    game.gameFVars[1] = 2.5f;
    // Must come before the first addPlayer(), which dereferences the list.
    game.playerList = new Engine::MPlayerList;
    game.bindStateLanguage(true);

    // Slot 4 and id 59 are left out, so slots and ids both have a gap. The helper is created from
    // the same data as kfm.
    kfm = addPlayer(1, m_kfmData.get(), 56, 1);
    ryu = addPlayer(2, m_otherData.get(), 57, 2);
    chun = addPlayer(3, m_chunData.get(), 58, 1);
    helper = addPlayer(5, m_kfmData.get(), 60, 1);

    kfm->stateNo = 200;
    kfm->prevStateNo = 20;
    kfm->stateTime = 7;
    kfm->moveType = 1;
    kfm->ctrl = false;
    kfm->lifeMax = 1000;
    kfm->life = 800;
    kfm->power = 500;
    kfm->pos = {100, -20, 0};
    kfm->vel = {2, -3, 0};
    kfm->palNo = 2;
    kfm->var[3] = 42;
    kfm->fvar[2] = 1.5f;
    kfm->sysVar[1] = 9;
    kfm->hitCounters[1] = 4;
    kfm->hitCounters[2] = 2;
    kfm->moveContact = 2;
    kfm->moveContactTime = 5;
    kfm->hitPauseTime = 3;
    kfm->hitShakeTime = 0;
    kfm->hitTime = -1;
    kfm->fall = true;
    kfm->fallRecover = 1;
    kfm->fallTime = 10;
    kfm->fallRecoverTime = 5;
    kfm->hitVel[0] = 3;
    kfm->hitVel[1] = -2;
    kfm->hitDamage = 30;
    kfm->fallVel[0] = 1.5f;
    // Index 0 is the number CommandInfo gives to "x".
    kfm->commandActive[0] = true;
    kfm->ai.controlled = true;
    kfm->ai.difficulty = 5;
    kfm->animState->change(200, false);
    // Five ticks go past the 4 of the first element but not to 9, so kfm stands in the second
    // element of action 200.
    for (int tick = 0; tick < 5; ++tick)
        kfm->animState->tick();

    ryu->life = 600;
    ryu->stateNo = 5000;
    ryu->stateType = 3;
    ryu->moveType = 2;
    ryu->facing = -1;
    ryu->pos = {160, 0, 0};
    Engine::MTarget target;
    target.player = ryu;
    ryu->hitChainId = 5;
    kfm->targets->emplace(0, ryu->slot, std::move(target));

    helper->isHelper = true;
    helper->helperId = 7;
    helper->parent = kfm;
    helper->root = kfm;
    // Has to agree with parent: 56 is the id kfm was added with.
    helper->parentId = 56;
    helper->stateTime = 3;
    helper->pos = {120, -10, 0};
}

TriggerRig::~TriggerRig()
{
    // Members are destroyed after this body, the block last, so the list goes while the block and
    // the character data its players were created from still exist.
    delete m_block.block().playerList;
    m_block.block().playerList = nullptr;
}

// Returns the list's own pointer; the rig deletes no player itself, just the list.
Engine::MPlayer* TriggerRig::addPlayer(int slot, Engine::MCharacterData* data, int id, int team)
{
    Engine::MPlayerList& list = *m_block.block().playerList;
    list.setSlot(slot, Engine::MPlayer::create(data));
    list.usePlayer(slot, true);
    Engine::MPlayer* player = list.at(slot);
    player->id = id;
    player->team = team;
    return player;
}

Evaluated TriggerRig::evaluate(const char* text, Engine::MPlayer* player) const
{
    return evaluate(text, Engine::MInstructionScope::ExecContext{player ? player : kfm, 1,
                                                                 Engine::MPlayer::contextWarning});
}

bool TriggerRig::compile(const char* text, Engine::MInstructionScope& scope) const
{
    CommandInfo info;
    scope = Engine::MInstructionScope::ofInt(-1);
    // A return of 1 is the one success; anything else records a non-fatal failure, so the caller
    // goes on and must look at the result.
    if (Engine::parseExpressionScope(&info, text, scope, nullptr, Engine::ExpressionAny) == 1)
        return true;
    ADD_FAILURE() << "does not compile: " << text << ": " << m_block.errors();
    return false;
}

Evaluated TriggerRig::evaluate(const char* text, const Engine::MInstructionScope::ExecContext& context) const
{
    Engine::MInstructionScope scope;
    // What a text that does not compile yields: None with zeros, the failure being recorded
    // already.
    Evaluated value{Engine::MInstructionScope::None, 0, 0.0f};
    if (!compile(text, scope))
        return value;
    value.result = scope.execute(context, value.i, value.f, nullptr);
    scope.destroy();
    return value;
}

std::string TriggerRig::takeLog() const
{
    // Read before the rings are cleared below, which would lose the lines.
    const std::string text = Reports::log() + m_block.errors();
    if (Engine::MErrorClipboard* ring = Engine::MLogger::clipboard())
        ring->clear();
    m_block.block().errorRing->clear();
    return text;
}

} // namespace GameplayTest
