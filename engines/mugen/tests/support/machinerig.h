#pragma once

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mreleaser.h"
#include "engine/gameplay/player/mplayerlist.h"

#include "support/gamefolder.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class MPlayer;
}

namespace MachineTest {

// The running game block's player table, as the fight frame keeps it: players of loaded
// characters in their slots, each tick run through the state machine. Released with the table.
class PlayerTable
{
public:
    PlayerTable();
    ~PlayerTable();
    PlayerTable(const PlayerTable&) = delete;
    PlayerTable& operator=(const PlayerTable&) = delete;

    // A player of the character in the slot, on the team, facing the other side, at full life.
    Engine::MPlayer& place(int slot, Engine::MCharacterData* data, int team);
    // One tick of the player: calls its state machine until the tick is done; the number of
    // calls it took.
    static int tick(Engine::MPlayer& player);
    // One tick of every used slot in slot order, then the game tick advances.
    void tickAll();
    // Releases every player (before their characters go).
    void clear();

private:
    Engine::MPlayerList m_list;
};

// A character of the version (1.0 by default) whose states are the text, with a plain
// fighter's constants; null when it does not compile. Needs a game block.
Engine::MReleased<Engine::MCharacterData> compileCharacter(const std::string& states, const char* name = "kfm",
                                                           unsigned version = 0x01000000u);

// A game block on a game folder of its own, without a start.
struct OwnGameBlock
{
    OwnGameBlock();
    FlowTest::GameFolder folder;
    FlowTest::BlockScope block;
};

// A game block of its own with a player table and characters compiled from state texts.
class MachineRig : private OwnGameBlock, public PlayerTable
{
public:
    MachineRig();
    ~MachineRig();

    // A character of the version (1.0 by default) whose states are the text; null when it
    // does not compile.
    Engine::MCharacterData* character(const std::string& states, const char* name = "kfm",
                                      unsigned version = 0x01000000u);

    // The game's error ring and the log since the last clear.
    std::string errors() const;
    static std::string log();
    static void clearReports();

private:
    std::vector<Engine::MReleased<Engine::MCharacterData>> m_characters;
};

// What a tick leaves of a player, for comparing two runs.
struct PlayerTrace
{
    int stateNo;
    int stateTime;
    double pos[3];
    double vel[3];
    int life;
    int power;
    std::vector<int> vars;
    std::vector<float> fvars;

    static PlayerTrace of(const Engine::MPlayer& player);
    bool operator==(const PlayerTrace& other) const;
};

std::string describe(const PlayerTrace& trace);

} // namespace MachineTest
