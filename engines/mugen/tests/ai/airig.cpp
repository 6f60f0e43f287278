/*
 * Builds a small fight for the AI tests: two players made from one in-memory character, on
 * opposite teams, with a fixed random seed and the round already in its fight state. The first is
 * computer-controlled at level 9. Tests then start foe moves from hand-made tables and choose
 * seeds that force a wanted random draw.
 */
#include "ai/airig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/player/mplayerlist.h"

#include "gameplay/airtext.h"

#include <cstring>

namespace AITest {

namespace {

// Action 0 has only a hurt box. Action 200 adds an attack box from 0 to 60 across and -60 to -50
// in height, the reach a recorded move is expected to show. Time -1 holds each frame for good.
const char* const Air = "[Begin Action 0]\nClsn2: 1\n Clsn2[0] = -10,-80,10,0\n0,0, 0,0, -1\n"
                        "[Begin Action 200]\nClsn2: 1\n Clsn2[0] = -10,-80,10,0\n"
                        "Clsn1: 1\n Clsn1[0] = 0,-60,60,-50\n200,0, 0,0, -1\n";

Engine::MCharacterData* character()
{
    auto* data = new Engine::MCharacterData;
    std::strcpy(data->name, "rig");
    data->constants.life = 1000;
    data->constants.power = 3000;
    data->constants.defence = 100;
    data->constants.attack = 100;
    data->constants.jumpY = -8.4f;
    data->constants.jumpFwd = 2.5f;
    data->constants.jumpBack = -2.55f;
    data->constants.yaccel = 0.44f;
    data->animations = GameplayTest::parseAir(Air);
    return data;
}

} // namespace

AIRig::AIRig() : m_block(QString()), m_data(character())
{
    Engine::MGameSystem& game = m_block.block();
    game.gameCoord.set(320, 240);
    game.roundState = Engine::MGameSystem::RoundFight;
    game.activePause = -1;
    game.matchRng.seed(1);
    // The list must be in the block before addPlayer, which fetches it from there.
    game.playerList = new Engine::MPlayerList;
    ai = addPlayer(1, m_data.get(), 1);
    foe = addPlayer(2, m_data.get(), 2);
    ai->ai.controlled = true;
    ai->ai.difficulty = 9;
    ai->enemy = foe;
    foe->enemy = ai;
    foe->facing = -1;
    foe->pos.x = 40;
}

// The body runs before the members are destroyed, so the players go while the block and their
// character data still exist. Clearing the pointer leaves the block no dangling list.
AIRig::~AIRig()
{
    delete m_block.block().playerList;
    m_block.block().playerList = nullptr;
}

Engine::MPlayer* AIRig::addPlayer(int slot, Engine::MCharacterData* data, int team)
{
    Engine::MPlayerList& list = *m_block.block().playerList;
    list.setSlot(slot, Engine::MPlayer::create(data));
    list.usePlayer(slot, true);
    Engine::MPlayer* player = list.at(slot);
    player->team = team;
    player->animState->change(0, false);
    return player;
}

// Tries seeds from 1 upwards and draws from a copy, so the real generator still has the matching
// draw ahead of it. `value` must lie between 0 and `count` - 1, or the search never ends.
void AIRig::seedNextDraw(int count, int value) const
{
    Engine::MGameRandom& rng = m_block.block().matchRng;
    for (std::uint64_t seed = 1;; ++seed) {
        rng.seed(seed);
        Engine::MGameRandom probe = rng;
        if (probe.next() % count == value)
            return;
    }
}

// Animation 200 is used whatever the state number, as it is the one with an attack box. The given
// table replaces the one chosen by beginAIRecording before the AIs are told of the move. It is
// held by pointer, so it must outlive its use by the foe.
void AIRig::foeStarts(Engine::MAITable& table, int stateNo) const
{
    foe->stateNo = stateNo;
    foe->moveType = 1;
    foe->ctrl = false;
    foe->animState->change(200, false);
    foe->beginAIRecording(foe->aiHints.ground.get());
    foe->ai.work.stateTable = &table;
    foe->registerToAIs(0, stateNo, foe->aiHints.ground.get());
}

void setReach(Engine::MAICLSN& reach, int left, int top, int right, int bottom)
{
    // A left edge of -1 means no box and the other edges are ignored, so a real box cannot start
    // at -1 here.
    if (left == -1) {
        Engine::MAIRecorder::empty(reach);
        return;
    }
    Engine::MAIRecorder::widen(reach, true, left, top, right, bottom);
}

Engine::MAITable moveTable(int stateNo, float startup, float activeEnd, float toControl, int label)
{
    Engine::MAITable table = {};
    table.stateNo = stateNo;
    table.inputs[0] = Engine::MAIInput{0, {1, 0}, 1};
    table.inputCount = 1;
    table.stateInfo[0] = label;
    table.stateInfo[1] = -1;
    // Durations are cut to whole ticks: 5.9 would be sampled as 5.
    table.startup.duration = Engine::MAIVector4::sample(int(startup));
    table.forms[Engine::MAITable::NoContact].duration = Engine::MAIVector4::sample(int(activeEnd));
    table.toControl[Engine::MAITable::NoContact].duration = Engine::MAIVector4::sample(int(toControl));
    setReach(table.attackReach, -1, 0, 0, 0);
    setReach(table.clsnReach, -1, 0, 0, 0);
    return table;
}

} // namespace AITest
