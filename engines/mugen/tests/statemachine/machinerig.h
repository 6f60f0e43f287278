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

// A game block of its own with a player table and characters compiled from state texts:
// the players run their state machines here as the fight frame runs them, one tick at a time.
class MachineRig
{
public:
    MachineRig();
    ~MachineRig();
    MachineRig(const MachineRig&) = delete;
    MachineRig& operator=(const MachineRig&) = delete;

    // A character of the version (1.0 by default) whose states are the text; null when it
    // does not compile.
    Engine::MCharacterData* character(const std::string& states, const char* name = "kfm",
                                      unsigned version = 0x01000000u);
    // A player of the character in the slot, on the team, facing the other side.
    Engine::MPlayer& place(int slot, Engine::MCharacterData* data, int team);
    // One tick of the player: calls its state machine until the tick is done; the number of
    // calls it took.
    static int tick(Engine::MPlayer& player);
    // One tick of every used slot in slot order, then the game tick advances.
    void tickAll();
    Engine::MPlayerList& players() { return m_list; }

    // The game's error ring and the log since the last clear.
    std::string errors() const;
    static std::string log();
    void clearReports() const;

private:
    FlowTest::GameFolder m_folder;
    FlowTest::BlockScope m_block;
    Engine::MPlayerList m_list;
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
