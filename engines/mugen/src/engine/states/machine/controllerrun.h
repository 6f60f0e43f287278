#pragma once

#include "engine/gameplay/player/mplayer.h"
#include "engine/states/mstate.h"

#include <cstdint>
#include <cstring>

namespace Engine {

// One controller being carried out: the player, the controller, the players it may act on,
// and the evaluation context every parameter is read in.
struct ControllerRun
{
    ControllerRun(MPlayer& player, const MState& state, const MPlayer::PlayerHierarchy& hierarchy)
        : player(player), state(state), hierarchy(hierarchy), context{&player, 1, MPlayer::contextWarning}
    {
    }

    const MLineInfo* line() const { return state.lineInfo; }
    int i(const MInstructionScope& scope) const { return scope.executeAsInt(context, state.lineInfo, false); }
    float f(const MInstructionScope& scope) const { return scope.executeAsFloat(context, state.lineInfo); }
    int i(int slot) const { return i(state.p[slot]); }
    float f(int slot) const { return f(state.p[slot]); }
    template <typename T>
    const T& record() const
    {
        return *static_cast<const T*>(state.record);
    }

    MPlayer& player;
    const MState& state;
    const MPlayer::PlayerHierarchy& hierarchy;
    const MInstructionScope::ExecContext context;
};

// A float parameter that was given: not the all-ones marker of an absent one.
inline bool isGiven(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits != 0xFFFFFFFFu;
}

// VarSet and VarAdd on the player, ParentVarSet and ParentVarAdd on its parent: the variable
// kind, index and value of slots 2, 1 and 0.
void setVariable(ControllerRun& run, MPlayer& target, bool add);

// The controller groups: each carries out the controllers of its kind and gives their result,
// or -1 for a type that is not its own.
int executeStateAndMotionController(ControllerRun& run);
int executeHitController(ControllerRun& run);
int executeTargetController(ControllerRun& run);
int executeEffectController(ControllerRun& run);

} // namespace Engine
