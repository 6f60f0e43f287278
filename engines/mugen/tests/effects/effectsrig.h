#pragma once

#include "support/machinerig.h"

#include "debugdata/mdebuglistobserver.h"

#include <string>
#include <vector>

namespace Engine {
class MExplod;
class MPlayer;
struct MProjectile;
} // namespace Engine

namespace EffectsTest {

// The debugger's view of a list: its rows as the engine indexes they stand for.
class RowRecorder : public MDebugListObserver
{
public:
    explicit RowRecorder(ListType kind) : MDebugListObserver(kind, 0, 0) {}
    void itemRemoved(int position, int count) override
    {
        rows.erase(rows.begin() + position, rows.begin() + position + count);
    }
    void itemAdded(int position, int first, int count) override
    {
        for (int i = 0; i < count; ++i)
            rows.insert(rows.begin() + position + i, first + i);
    }
    std::vector<int> rows;
};

// Actions of the test characters: 0 lasts 7 ticks with a hurt box, 1 is endless, 2 lasts 4
// ticks with attack and hurt boxes, 3 is a 3-tick hit action, 200 is an attack.
extern const char* const Actions;

// A game block with the fight's pools (8 explods, 2 after-images) and players of characters
// made from state texts and the actions above.
class EffectsRig : public MachineTest::MachineRig
{
public:
    explicit EffectsRig(unsigned afterImages = 2);
    ~EffectsRig();

    // A character of the version whose statedef 3 runs the controller once, then stands in 0.
    Engine::MCharacterData* effectCharacter(const std::string& controller, unsigned version = 0x01000000u);
    // A character of the states with the actions above.
    Engine::MCharacterData* animatedCharacter(const std::string& states, unsigned version = 0x01000000u);
    // A player of the character in the slot, on the team, in statedef 3; ids start at 100.
    Engine::MPlayer& player(int slot, Engine::MCharacterData* data, int team);
    // The player runs one tick of its state machine.
    void run(Engine::MPlayer& player) const;
    // The first explod of the pool, or null.
    static Engine::MExplod* firstExplod();
    // The player's first projectile, or null.
    static Engine::MProjectile* firstProjectile(const Engine::MPlayer& player);
};

} // namespace EffectsTest
