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

// Reads the record's values for one player, replacing the ones out of range with a warning.
class RecordReader
{
public:
    RecordReader(MPlayer& player, const MLineInfo* line) : m_player(player), m_line(line) {}

    int i(const MInstructionScope& scope) const { return scope.executeAsInt(m_context, m_line, false); }
    float f(const MInstructionScope& scope) const { return scope.executeAsFloat(m_context, m_line); }
    // The value, or replacement with the warning when it lies below floor.
    int atLeast(const MInstructionScope& scope, int floor, int replacement, const char* message) const
    {
        const int value = i(scope);
        if (value >= floor)
            return value;
        m_player.warningFmt(m_line, "%s", message);
        return replacement;
    }
    int notNegative(const MInstructionScope& scope, const char* message) const { return atLeast(scope, 0, 0, message); }
    void warn(const char* message) const { m_player.warningFmt(m_line, "%s", message); }
    const MLineInfo* line() const { return m_line; }

private:
    MPlayer& m_player;
    const MLineInfo* m_line;
    const MInstructionScope::ExecContext m_context{&m_player, 1, MPlayer::contextWarning};
};

// A float parameter that was given: not the all-ones marker of an absent one.
inline bool isGiven(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits != 0xFFFFFFFFu;
}

// VarSet and VarAdd: the variable kind, index and value of slots 2, 1 and 0.
void setVariable(ControllerRun& run, MPlayer& target, bool add);
// ParentVarSet and ParentVarAdd on the parent: kind 0 its int variables (0-59), any other
// kind its float variables (0-39).
void setParentVariable(ControllerRun& run, MPlayer& parent, bool add);

// The controller groups: each carries out the controllers of its kind and gives their result,
// or -1 for a type that is not its own.
int executeStateAndMotionController(ControllerRun& run);
int executeHitController(ControllerRun& run);
int executeTargetController(ControllerRun& run);
int executeEffectController(ControllerRun& run);
// Explods, after-images and projectiles, each in its own gameplay part.
int executeExplodController(ControllerRun& run);
int executeAfterImageController(ControllerRun& run);
int executeProjectileController(ControllerRun& run);

} // namespace Engine
