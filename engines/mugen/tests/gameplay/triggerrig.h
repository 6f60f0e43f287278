#pragma once

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/minstructionscope.h"

#include "support/gamefolder.h"

#include <string>

namespace GameplayTest {

// The value of an evaluation.
struct Evaluated
{
    Engine::MInstructionScope::Result result;
    int i;
    float f;
};

// A game block with a fight of three players (kfm and chun on side 1, ryu on side 2) and a
// helper of kfm, their states, animations, variables and get-hit values set, and the state
// language bound to it.
class TriggerRig
{
public:
    TriggerRig();
    ~TriggerRig();
    TriggerRig(const TriggerRig&) = delete;
    TriggerRig& operator=(const TriggerRig&) = delete;

    // Compiles the text for a character that knows the commands "x" and "y" and evaluates it
    // in the player's context; a text that does not compile fails the test.
    Evaluated evaluate(const char* text, Engine::MPlayer* player = nullptr) const;
    Evaluated evaluate(const char* text, const Engine::MInstructionScope::ExecContext& context) const;
    // The compiled text, destroyed by the caller; false (the test failed) when it does not compile.
    bool compile(const char* text, Engine::MInstructionScope& scope) const;
    // The game's log lines and error ring since the last call.
    std::string takeLog() const;

    Engine::MPlayer* kfm = nullptr;
    Engine::MPlayer* ryu = nullptr;
    Engine::MPlayer* chun = nullptr;
    Engine::MPlayer* helper = nullptr;

private:
    Engine::MPlayer* addPlayer(int slot, Engine::MCharacterData* data, int id, int team);

    FlowTest::BlockScope m_block;
    Engine::MReleased<Engine::MCharacterData> m_kfmData;
    Engine::MReleased<Engine::MCharacterData> m_otherData;
    Engine::MReleased<Engine::MCharacterData> m_chunData;
};

} // namespace GameplayTest
