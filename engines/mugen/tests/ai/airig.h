#pragma once

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"

#include "support/gamefolder.h"

namespace AITest {

// A game block in a fight with two players facing each other: `ai` (slot 1, level 9, AI
// driven) at x 0 and `foe` (slot 2) at x 40. Both stand in action 0 (a hurt box) and know
// action 200 (an attack box in front, a hurt box). The match generator is seeded.
class AIRig
{
public:
    AIRig();
    ~AIRig();
    AIRig(const AIRig&) = delete;
    AIRig& operator=(const AIRig&) = delete;

    // Seeds the match generator so that its next draw modulo `count` is `value`.
    void seedNextDraw(int count, int value) const;
    // The foe starts a move it has the table for: it records it and the others hear of it,
    // as the state machine has it.
    void foeStarts(Engine::MAITable& table, int stateNo) const;

    Engine::MPlayer* ai = nullptr;
    Engine::MPlayer* foe = nullptr;

private:
    Engine::MPlayer* addPlayer(int slot, Engine::MCharacterData* data, int team);

    FlowTest::BlockScope m_block;
    Engine::MReleased<Engine::MCharacterData> m_data;
};

// A learned table of a move: startup, active end (no contact) and control duration means,
// the attack reach as one box (none when left is -1), the command label it replays.
Engine::MAITable moveTable(int stateNo, float startup, float activeEnd, float toControl, int label);
void setReach(Engine::MAICLSN& reach, int left, int top, int right, int bottom);

} // namespace AITest
