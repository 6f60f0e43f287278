#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/ai/records/maievent.h"
#include "engine/gameplay/ai/records/mairecorder.h"
#include "engine/gameplay/ai/records/maitravel.h"
#include "engine/gameplay/character/maitable.h"
#include "engine/platform/mcommandbuffer.h"

#include <cstdint>

namespace Engine {

class MPlayer;

// The working fields of a player's AI: its decision state, the trip it makes, the move it
// replays, what it knows of the opponent's move, the events other players sent and the
// recorder. Cleared with the player.
struct MAIWork
{
    enum State : std::int32_t { Idle = 0, Travel = 1, Perform = 2, React = 3, Act = 4 };
    static constexpr int EventCapacity = 10;
    static constexpr int CandidateCapacity = 48;

    std::int32_t state = Idle;
    std::int32_t prevState = Idle;
    std::int32_t ticksInState = 0;
    // 1 crouch.
    std::int32_t idlePosture = 0;
    MAITravel travel;

    // The counter move being replayed.
    MAITable* chosen = nullptr;
    std::int32_t wantedStateType = 0;
    bool actionStarted = false;
    std::int32_t actionStartTick = 0;

    // The opponent's move as recognised from its table.
    bool tracking = false;
    MAITable opponentMove = {};
    MPlayer* opponent = nullptr;
    std::int32_t opponentTicks = 0;
    std::int32_t ticksWithoutAttack = 0;
    std::int32_t guardCooldown = 0;
    bool crouchGuard = false;

    MAITable* candidates[CandidateCapacity + 1] = {};
    std::int32_t candidateCount = 0;

    MAIEvent events[EventCapacity] = {};
    std::int32_t eventCount = 0;
    // This player told the others it entered a state; the fight frame tells them again
    // (kind 1) once it is free, and clears this.
    bool registrationPending = false;

    // Keys fed to the command buffer one a tick.
    MCommandBuffer delayedKeys;
    // An opposing attack is within guard distance this tick.
    bool attackNear = false;
    std::int32_t jamCountdown = 0;

    // The table of the state the player is in, when it has one.
    MAITable* stateTable = nullptr;
    MAIRecorder recorder;
    // Hurt reach of the basic states, kept across moves; a reach not known yet is unused.
    MAICLSN hurtReach[MAIRecorder::HurtStateCount] = {};
    bool hurtKnown[MAIRecorder::HurtStateCount] = {};
};

} // namespace Engine
