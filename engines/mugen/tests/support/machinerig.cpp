/*
 * Builds a small match out of text: state definitions are compiled into characters, players of
 * them are placed in numbered slots, and their state machines are stepped tick by tick. The global
 * game block ties this together, as the table registers itself there as the player list and error
 * reports are read from its ring. Characters must outlive the players made from them. A
 * PlayerTrace copies a player's values out, so two runs can be compared after the players are
 * gone.
 */
#include "support/machinerig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/mstatedef.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"

#include "support/ringtext.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace MachineTest {

// Needs a live g_system. The fixed random seed makes runs repeatable, so traces of two runs can be
// compared.
PlayerTable::PlayerTable()
{
    Engine::MGameSystem& system = *Engine::g_system;
    system.gameCoord.set(320, 240);
    system.loop.id = Engine::MCommonLoop::Match;
    system.activePause = -1;
    system.rng.seed(12345);
    system.superTargetDefenceMul = 1.5f;
    system.helperMax = 4;
    // The block just borrows the table, so the destructor has to take this pointer back before
    // m_list goes.
    system.playerList = &m_list;
    m_list.slotCount = 8;
}

PlayerTable::~PlayerTable()
{
    clear();
    Engine::g_system->playerList = nullptr;
}

void PlayerTable::clear()
{
    // Slots count from 1 to MaxSlots inclusive. The whole range is walked, beyond slotCount too,
    // and a second call is expected: the rig's destructor clears and then the table's does.
    for (int slot = 1; slot <= Engine::MPlayerList::MaxSlots; ++slot) {
        m_list.usePlayer(slot, false);
        m_list.clearSlot(slot);
    }
}

// The folder is declared before the block, so its path exists when the block is made and the files
// remain until the block has gone.
OwnGameBlock::OwnGameBlock() : folder(FlowTest::configText()), block(folder.path()) {}

// OwnGameBlock is the first base, so the game block is there before PlayerTable's constructor
// writes to it, and goes after the table.
MachineRig::MachineRig()
{
    clearReports();
}

MachineRig::~MachineRig()
{
    // Players must go here: m_characters is destroyed before the PlayerTable base, whose own
    // clear() would come too late for players that still refer to their characters.
    clear();
}

Engine::MReleased<Engine::MCharacterData> compileCharacter(const std::string& states, const char* name, unsigned version)
{
    Engine::MReleased<Engine::MCharacterData> data(new Engine::MCharacterData);
    std::strcpy(data->name, name);
    data->kind = Engine::MExecContextInfo::KindCharacter;
    data->version = version;
    data->volumeScale = 100;
    Engine::MCharacterConstants& c = data->constants;
    c.life = 1000;
    c.power = 3000;
    c.attack = 100;
    c.defence = 100;
    c.liedownTime = 60;
    c.airJuggle = 15;
    c.attackDist = 160;
    c.groundFront = 16;
    c.groundBack = 15;
    c.height = 60;
    c.yaccel = 0.44f;
    c.standFriction = 0.85f;
    c.crouchFriction = 0.82f;
    data->stateDefs.reset(new Engine::MGroupedMap<Engine::MStateDef>(16, 16));
    // The text is const but open() is given a writable pointer, so a local copy is used; it stays
    // alive until parsing has ended.
    std::string bytes = states;
    Engine::MFile file;
    file.open(&bytes[0], bytes.size(), false);
    Engine::MTextFile text;
    text.load(file, Engine::MTextFile::KeepLineNumbers);
    if (!data->parseStateDefs(&text, "test.cns"))
        return nullptr;
    return data;
}

Engine::MCharacterData* MachineRig::character(const std::string& states, const char* name, unsigned version)
{
    Engine::MReleased<Engine::MCharacterData> data = compileCharacter(states, name, version);
    if (!data)
        return nullptr;
    // The rig keeps the ownership and the caller gets a plain pointer, valid as long as the rig.
    // The vector may grow without harm, since it moves the owners and not the characters.
    m_characters.push_back(std::move(data));
    return m_characters.back().get();
}

// The data must be a compiled character that outlives the player. Team 2 starts at x = 70 facing
// -1; other teams start at x = -70 facing 1, so the sides look at each other.
Engine::MPlayer& PlayerTable::place(int slot, Engine::MCharacterData* data, int team)
{
    Engine::MPlayer* player = Engine::MPlayer::create(data);
    m_list.setSlot(slot, player);
    m_list.usePlayer(slot, true);
    player->slot = slot;
    player->team = team;
    player->active = true;
    // Life, power, facing and position are set after the reset, so these starting values are the
    // ones that hold.
    player->reset();
    player->lifeMax = player->constants.life;
    player->life = player->lifeMax;
    player->powerMax = player->constants.power;
    player->facing = team == 2 ? -1 : 1;
    player->pos.x = team == 2 ? 70 : -70;
    return *player;
}

// The call that returns false counts as well: a state machine answering true, true, false gives 3.
// The game tick is left alone, as that belongs to tickAll().
int PlayerTable::tick(Engine::MPlayer& player)
{
    int calls = 1;
    while (player.executeStateMachine())
        ++calls;
    return calls;
}

void PlayerTable::tickAll()
{
    for (int slot = m_list.first; slot <= m_list.last; ++slot) {
        if (Engine::MPlayer* player = m_list.at(slot))
            tick(*player);
    }
    // Advances once for the whole table, after the players have run, so they all see the same game
    // tick.
    ++Engine::g_system->gameTick;
}

std::string MachineRig::errors() const
{
    return EngineTest::ringText(Engine::g_system->errorRing);
}

std::string MachineRig::log()
{
    return EngineTest::ringText(Engine::MLogger::clipboard());
}

void MachineRig::clearReports()
{
    Engine::g_system->errorRing->clear();
    // The log ring may be absent, while the game's error ring is taken as present.
    if (Engine::MErrorClipboard* ring = Engine::MLogger::clipboard())
        ring->clear();
}

PlayerTrace PlayerTrace::of(const Engine::MPlayer& player)
{
    PlayerTrace trace;
    trace.stateNo = player.stateNo;
    trace.stateTime = player.stateTime;
    const Engine::MVector3D* vectors[] = {&player.pos, &player.vel};
    double* targets[] = {trace.pos, trace.vel};
    for (int v = 0; v < 2; ++v) {
        targets[v][0] = vectors[v]->x;
        targets[v][1] = vectors[v]->y;
        targets[v][2] = vectors[v]->z;
    }
    trace.life = player.life;
    // Power is read through powerOwner, because the pool a player uses need not be its own.
    trace.power = *player.powerOwner;
    // The system variables follow the ordinary ones in the same list, so an index in the trace
    // runs on from one group into the other.
    for (const auto& var : player.var)
        trace.vars.push_back(var);
    for (const auto& var : player.sysVar)
        trace.vars.push_back(var);
    for (const auto& fvar : player.fvar)
        trace.fvars.push_back(fvar);
    for (const auto& fvar : player.sysFVar)
        trace.fvars.push_back(fvar);
    return trace;
}

bool PlayerTrace::operator==(const PlayerTrace& o) const
{
    // Compares the three coordinates exactly, without tolerance: the traces are equal just when
    // the runs gave the same numbers.
    const auto same = [](const double* a, const double* b) { return std::equal(a, a + 3, b); };
    return stateNo == o.stateNo && stateTime == o.stateTime && same(pos, o.pos) && same(vel, o.vel) && life == o.life
           && power == o.power && vars == o.vars && fvars == o.fvars;
}

// Shortens a trace for failure messages: z is left out and variables at zero are skipped, so vars
// of 0, 5, 0 print as " 1=5". Two unequal traces can therefore read the same.
std::string describe(const PlayerTrace& t)
{
    std::ostringstream text;
    text << "state " << t.stateNo << " time " << t.stateTime << " pos " << t.pos[0] << "," << t.pos[1] << " vel "
         << t.vel[0] << "," << t.vel[1] << " life " << t.life << " power " << t.power << " variables";
    for (std::size_t i = 0; i < t.vars.size(); ++i)
        text << (t.vars[i] ? " " + std::to_string(i) + "=" + std::to_string(t.vars[i]) : std::string());
    for (std::size_t i = 0; i < t.fvars.size(); ++i)
        text << (t.fvars[i] != 0 ? " f" + std::to_string(i) + "=" + std::to_string(t.fvars[i]) : std::string());
    return text.str();
}

} // namespace MachineTest
