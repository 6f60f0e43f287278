#pragma once

#include "mugenglobal.h"

#include "engine/states/minstructionscope.h"
#include "engine/states/mstack.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mtrigger.h"

#include <array>

namespace Engine {

class MPlayer;
struct MBG;

// One evaluation of a trigger that reads a player or the game: the redirection resolved to
// its target, the trigger's arguments popped, exactly one value pushed.
class MTriggerEvaluation
{
public:
    using Context = MInstructionScope::ExecContext;

    // The state language's handlers of every trigger it cannot compute on its own, by id.
    static const TriggerHandler* handlers();
    // The reads of the common triggers of the evaluating player, by id (null for the others).
    static const TriggerRead* reads();
    // Which of those reads give the same value again within one evaluation (see
    // MStateBindings::repeatableReads).
    static const bool* repeatableReads();
    // A trigger with a player redirection and no arguments that the player found gives as
    // its own read; none, with nothing resolved, for any other (see RedirectedRead).
    static MTriggerArgument readRedirected(const MTrigger& trigger, const Context& context, const MLineInfo* line);

private:
    using Group = bool (MTriggerEvaluation::*)();

    MTriggerEvaluation(const MTrigger& trigger, const Context& context, const MLineInfo* line);
    static std::array<TriggerHandler, TriggerIdCount>& table();
    // The first evaluation of an id: finds the group that computes it and makes that the id's
    // handler, since a group takes its triggers by id alone.
    static void discover(const MTrigger& trigger, const Context& context, const MLineInfo* line);
    // Every later one, in the group found.
    template <Group group>
    static void evaluateIn(const MTrigger& trigger, const Context& context, const MLineInfo* line)
    {
        MTriggerEvaluation evaluation(trigger, context, line);
        if (evaluation.prepare())
            (evaluation.*group)();
    }
    // A redirected mathematical trigger: computed with the target as its context's player.
    static void evaluatePure(const MTrigger& trigger, const Context& context, const MLineInfo* line);
    // The plain and the compared reads of the evaluating player itself, without a
    // redirection, straight from the player; any other use goes to their group.
    static void readOwnPlayer(const MTrigger& trigger, const Context& context, const MLineInfo* line);
    static void readOwnState(const MTrigger& trigger, const Context& context, const MLineInfo* line);
    static void presetOwnPlayerReads(std::array<TriggerHandler, TriggerIdCount>& handlers);
    // The reads whose value on a redirection's player is what the trigger's group gives, by
    // id (null for the others); the names among them come from setNameReads.
    static const TriggerRead* targetReads();
    static void setNameReads(std::array<TriggerRead, TriggerIdCount>& reads);
    // Resolves the redirection and pops the arguments; false, with bottom pushed, when either
    // gave nothing to compute on. Most triggers have neither.
    bool prepare() { return (!m_redirected && m_trigger.id < TrigIfElse) || prepareArguments(); }
    bool prepareArguments();

    // Redirection: false when it found nothing (its warning written).
    bool resolve();
    bool resolvePlayerRedirection(int argument);
    bool resolveBackgroundRedirection(int argument);
    MPlayer* findHelper(int helperId) const;
    MPlayer* findTarget(int hitId) const;
    MPlayer* findPartner(int n) const;
    MPlayer* findEnemy(int n) const;
    void warnRedirection(const char* format, int value) const;
    // A redirection argument outside its range: the warning, then the value used instead.
    int checkedArgument(int value, int lowest, int replacement, const char* warning) const;

    // Warnings about the trigger's own argument or value.
    void warnArgument(const char* text) const;
    void warnContext(const char* text) const;
    // The argument as an int; false when it is bottom.
    bool intArgument(int index, int& value) const;

    void pushInt(int value) const { s_stack.pushInt(value); }
    void pushFloat(float value) const { s_stack.pushFloat(value); }
    void pushBottom() const { s_stack.pushBottom(); }
    void pushCompared(int value) const { pushBool(m_trigger.compare(value)); }
    void pushBool(bool value) const { s_stack.pushInt(value ? 1 : 0); }
    // A game-space length in the context's local units.
    void pushConverted(float value) const;
    bool convert(float& value) const;

    // The computations, by group; false for an id outside the group.
    bool playerValue();
    bool playerState();
    bool hitValue();
    bool playerSpace();
    bool animation();
    bool registers();
    bool counts();
    bool contacts();
    bool names();
    bool round();
    bool view();
    bool gameValues();

    void pushDistance(const MPlayer* other);
    void pushPosition();
    void pushVelocity();
    void pushScreenPosition();
    void pushBackgroundDistance();
    void pushAnimationElementTime(int index, bool compared);
    void pushProjectileContact();
    void pushProjectileTime(int kinds);
    void pushConstant();
    void pushHitVar();
    void pushWin(bool win);
    void pushStageEdge(bool bottom);
    void pushVariable(int count, bool floats, const char* warning);
    void pushGameVariable(bool stage, bool floats);
    void pushCommand();

    MPlayer* parentOf(const MPlayer& player) const;
    MPlayer* secondPlayerOfSide(bool ownSide) const;
    int sideOfTarget() const;

    const MTrigger& m_trigger;
    const Context& m_context;
    const MLineInfo* m_line;
    // The context's player; null in a background controller.
    MPlayer* m_self;
    // What the trigger reads: a player, a background element, or neither.
    MPlayer* m_target;
    MBG* m_element = nullptr;
    bool m_redirected;
    MTriggerArgument m_arguments[3];
};

} // namespace Engine
