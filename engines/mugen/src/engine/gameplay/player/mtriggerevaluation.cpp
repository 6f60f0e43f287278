/*
 * Evaluates state language triggers through one static table of handlers indexed by trigger id.
 * Apart from the presets, an entry starts as discover, which tries the groups in turn and stores
 * the handler of the one that accepts the id, so later evaluations go straight to it. An
 * evaluation first resolves the redirection to a target, then pops the arguments and lets the
 * group compute. A step that finds nothing to work on gives bottom as the result, after the
 * arguments have been taken off the stack.
 */
#include "engine/gameplay/player/mtriggerevaluation.h"

#include "engine/flow/mgamesystem.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/states/mstack.h"
#include "engine/states/mstatebindings.h"

#include <cstdio>

namespace Engine {

namespace {

MPlayerList* playerList()
{
    return g_system ? g_system->playerList : nullptr;
}

bool anyBottom(const MTriggerArgument* arguments, int count)
{
    for (int i = 0; i < count; ++i) {
        if (arguments[i].isBottom())
            return true;
    }
    return false;
}

} // namespace

// This points into the live table, so a caller that keeps the pointer also sees the handlers
// stored by discover later.
const TriggerHandler* MTriggerEvaluation::handlers()
{
    return table().data();
}

std::array<TriggerHandler, TriggerIdCount>& MTriggerEvaluation::table()
{
    // Filled once, on first use. The presets come after the loop, which would otherwise overwrite
    // them with discover.
    static std::array<TriggerHandler, TriggerIdCount> handlers = [] {
        std::array<TriggerHandler, TriggerIdCount> initial{};
        for (TriggerHandler& handler : initial)
            handler = discover;
        presetOwnPlayerReads(initial);
        return initial;
    }();
    return handlers;
}

void MTriggerEvaluation::discover(const MTrigger& trigger, const Context& context, const MLineInfo* line)
{
    struct Entry
    {
        Group group;
        TriggerHandler handler;
    };
    static const Entry groups[] = {
        {&MTriggerEvaluation::playerValue, evaluateIn<&MTriggerEvaluation::playerValue>},
        {&MTriggerEvaluation::playerState, evaluateIn<&MTriggerEvaluation::playerState>},
        {&MTriggerEvaluation::hitValue, evaluateIn<&MTriggerEvaluation::hitValue>},
        {&MTriggerEvaluation::playerSpace, evaluateIn<&MTriggerEvaluation::playerSpace>},
        {&MTriggerEvaluation::animation, evaluateIn<&MTriggerEvaluation::animation>},
        {&MTriggerEvaluation::registers, evaluateIn<&MTriggerEvaluation::registers>},
        {&MTriggerEvaluation::counts, evaluateIn<&MTriggerEvaluation::counts>},
        {&MTriggerEvaluation::contacts, evaluateIn<&MTriggerEvaluation::contacts>},
        {&MTriggerEvaluation::names, evaluateIn<&MTriggerEvaluation::names>},
        {&MTriggerEvaluation::round, evaluateIn<&MTriggerEvaluation::round>},
        {&MTriggerEvaluation::view, evaluateIn<&MTriggerEvaluation::view>},
        {&MTriggerEvaluation::gameValues, evaluateIn<&MTriggerEvaluation::gameValues>},
    };
    const int id = trigger.id;
    // A pure trigger belongs to no group; its handler is stored before the first evaluation runs.
    if (trigger.isPure()) {
        table()[std::size_t(id)] = evaluatePure;
        evaluatePure(trigger, context, line);
        return;
    }
    // When this fails, bottom is already pushed but no group has been tried, so the id stays with
    // discover until an evaluation gets through.
    MTriggerEvaluation evaluation(trigger, context, line);
    if (!evaluation.prepare())
        return;
    // The first group to return true keeps the id. A group must therefore push nothing when it
    // returns false, or the stack would hold a value too many once the right group has run.
    for (const Entry& entry : groups) {
        if ((evaluation.*entry.group)()) {
            table()[std::size_t(id)] = entry.handler;
            return;
        }
    }
    missingTrigger(id);
}

MTriggerArgument MTriggerEvaluation::readRedirected(const MTrigger& trigger, const Context& context,
                                                    const MLineInfo* line)
{
    static const TriggerRead* const reads = targetReads();
    const int id = trigger.id;
    // The range test comes first, so an id outside the table is neither looked up nor used as an
    // index and ends as none.
    const TriggerRead read = id >= 0 && id < TriggerIdCount && MTrigger::argumentCount(id) == 0 ? reads[id] : nullptr;
    if (!read || !context.player || trigger.redirection == RedirNone || trigger.redirection == RedirBG
        || (g_stateBindings.gameType && *g_stateBindings.gameType == 1))
        return MTriggerArgument::none();
    MTriggerEvaluation evaluation(trigger, context, line);
    // A failure from here on is bottom and not none, because the redirection has been tried; none
    // tells the caller that nothing was done.
    if (!evaluation.resolve())
        return MTriggerArgument::bottom();
    return read(trigger, evaluation.m_target, nullptr);
}

// Does not go through prepare: on success the arguments have to stay on the stack for
// executePureTrigger.
void MTriggerEvaluation::evaluatePure(const MTrigger& trigger, const Context& context, const MLineInfo* line)
{
    MTriggerEvaluation evaluation(trigger, context, line);
    if (evaluation.m_redirected && !evaluation.resolve()) {
        // The arguments are already on the stack when the redirection fails. With two of them, two
        // values come off and one bottom goes on, the same balance as a successful evaluation.
        MTriggerArgument arguments[3];
        popTriggerArguments(arguments, MTrigger::argumentCount(trigger.id));
        evaluation.pushBottom();
        return;
    }
    // Any player target, the evaluating player included, gets a context built around it. Without
    // one, as after a bg redirection, the caller's context is used unchanged.
    const Context targetContext =
        evaluation.m_target ? Context{evaluation.m_target, 1, MPlayer::contextWarning} : context;
    if (!executePureTrigger(trigger, targetContext, line))
        missingTrigger(trigger.id);
}

// The context's object is cast only when the context says it is a player. The target starts as
// that player, so an unredirected trigger needs no resolve.
MTriggerEvaluation::MTriggerEvaluation(const MTrigger& trigger, const Context& context, const MLineInfo* line)
    : m_trigger(trigger),
      m_context(context),
      m_line(line),
      m_self(context.player ? static_cast<MPlayer*>(context.object) : nullptr),
      m_target(m_self),
      m_redirected(trigger.redirection != RedirNone),
      m_arguments()
{
}

// Both ways out with false have popped all arguments and pushed one bottom, so the caller must
// push nothing more. A single bottom argument makes the whole result bottom, and no group runs.
bool MTriggerEvaluation::prepareArguments()
{
    const int count = MTrigger::argumentCount(m_trigger.id);
    if (m_redirected && !resolve()) {
        popTriggerArguments(m_arguments, count);
        pushBottom();
        return false;
    }
    popTriggerArguments(m_arguments, count);
    if (anyBottom(m_arguments, count)) {
        pushBottom();
        return false;
    }
    return true;
}

// Inline, so that a redirected read finds its player without a call more.
inline __attribute__((always_inline)) bool MTriggerEvaluation::resolve()
{
    // Most redirections have no argument or a literal one.
    const MInstructionScope& scope = m_trigger.redirectionArgument;
    // A lone integer token is read directly. Anything else is executed in the evaluating context,
    // not the target's, since the target is not known yet.
    const int argument = scope.isSingle() && scope.singleKind() == TokenInt ? scope.value.i
                                                                           : scope.executeAsInt(m_context, m_line, true);
    // These two do not start from m_self. The others do, and without an evaluating player they
    // fail here with no warning.
    if (m_trigger.redirection == RedirPlayerId || m_trigger.redirection == RedirBG)
        return resolveBackgroundRedirection(argument);
    return m_self && resolvePlayerRedirection(argument);
}

// playerid and bg: the two redirections a background controller has as well.
bool MTriggerEvaluation::resolveBackgroundRedirection(int argument)
{
    if (m_trigger.redirection == RedirBG) {
        const int id = checkedArgument(argument, 0, 0, "Illegal BG ID in retargeted trigger");
        // Cleared so that a trigger reading a player finds none, and not the evaluating player the
        // target started as.
        m_target = nullptr;
        m_element = MTriggerReadings::backgroundElement(id);
        if (!m_element)
            warnRedirection("tried to access non-existent BG with ID %i", id);
        return m_element != nullptr;
    }
    const int id = checkedArgument(argument, 0, 0, "Illegal player ID in retargeted trigger");
    // The index counts from 0 and the slots from 1, so index 0 is slot 1. Without a game the index
    // is -1 and the player list is not touched.
    const int index = g_system ? g_system->findPlayerByID(id) : -1;
    m_target = index >= 0 ? playerList()->at(index + 1) : nullptr;
    if (!m_target)
        warnRedirection("tried to access non-existent player with ID %i", id);
    return m_target != nullptr;
}

inline __attribute__((always_inline)) bool MTriggerEvaluation::resolvePlayerRedirection(int argument)
{
    switch (m_trigger.redirection) {
    case RedirParent:
        m_target = m_self->parent;
        if (!m_target)
            warnRedirection("has no parent", 0);
        else if (!m_target->active || m_target->id != m_self->parentId)
            warnRedirection("Parent in retargeted trigger has been destroyed", 0);
        break;
    case RedirRoot:
        m_target = m_self->root;
        if (!m_target)
            warnRedirection("has no root", 0);
        break;
    case RedirHelper:
        // A negative id is replaced by 0, which findHelper takes as any helper.
        argument = checkedArgument(argument, 0, 0, "Illegal helper ID in retargeted trigger");
        m_target = findHelper(argument);
        if (!m_target)
            warnRedirection("has no helper %i", argument);
        break;
    case RedirTarget:
        // Here -1 is the wildcard, so -3 is warned about and then finds the first target, just as
        // -1 does.
        argument = checkedArgument(argument, -1, -1, "Illegal target ID in retargeted trigger");
        m_target = findTarget(argument);
        if (!m_target)
            warnRedirection("has no target with hit ID %i", argument);
        break;
    case RedirPartner:
        argument = checkedArgument(argument, 0, 0, "Illegal partner number in retargeted trigger");
        m_target = findPartner(argument);
        if (!m_target)
            warnRedirection("has no %i-th partner", argument);
        break;
    case RedirEnemy:
    case RedirEnemyNear: {
        const bool near = m_trigger.redirection == RedirEnemyNear;
        argument = checkedArgument(argument, 0, 0,
                                   near ? "Illegal enemy near number in retargeted trigger"
                                        : "Illegal enemy number in retargeted trigger");
        m_target = near ? m_self->nearestEnemy(argument) : findEnemy(argument);
        if (!m_target)
            warnRedirection(near ? "has no %i-th nearest enemy" : "has no %i-th enemy", argument);
        break;
    }
    default:
        m_target = nullptr;
        break;
    }
    return m_target != nullptr;
}

// The lowest matching slot wins. Sharing a root is enough to match, so a helper can find the other
// helpers of its root, and also itself.
MPlayer* MTriggerEvaluation::findHelper(int helperId) const
{
    MPlayerList* list = playerList();
    for (int slot = list ? list->first : 1; list && slot <= list->last; ++slot) {
        MPlayer* p = list->at(slot);
        if (p && p->active && p->isHelper && (p->root == m_self || (m_self->root && p->root == m_self->root))
            && (helperId == 0 || p->helperId == helperId))
            return p;
    }
    return nullptr;
}

// The id is compared with the target player's current hitChainId, not with the hitId stored in the
// entry. The loop runs over the capacity and skips null entries, since the used ones need not be
// contiguous.
MPlayer* MTriggerEvaluation::findTarget(int hitId) const
{
    for (int index = 0; m_self->targets && index < int(m_self->targets->capacity()); ++index) {
        const MTarget* target = m_self->targets->itemAt(index);
        if (target && (hitId == -1 || target->player->hitChainId == hitId))
            return target->player;
    }
    return nullptr;
}

MPlayer* MTriggerEvaluation::findPartner(int n) const
{
    MPlayerList* list = playerList();
    for (int slot = list ? list->first : 1; list && slot <= list->last; ++slot) {
        MPlayer* p = list->at(slot);
        // The countdown is the last operand, so only players that pass every other test use it up:
        // n = 1 skips one partner and returns the next. Excluding the root keeps a helper from
        // getting its own root as a partner.
        if (p && p->active && !p->isHelper && p->team == m_self->team && p != m_self && p != m_self->root
            && n-- == 0)
            return p;
    }
    return nullptr;
}

inline __attribute__((always_inline)) MPlayer* MTriggerEvaluation::findEnemy(int n) const
{
    MPlayerList* list = playerList();
    // Team 0 takes no side: an evaluating player on it has no enemies, and players on it are not
    // counted as enemies of others.
    for (int slot = list ? list->first : 1; m_self->team != 0 && list && slot <= list->last; ++slot) {
        MPlayer* p = list->at(slot);
        if (p && p->active && !p->isHelper && p->team != 0 && p->team != m_self->team && n-- == 0)
            return p;
    }
    return nullptr;
}

int MTriggerEvaluation::checkedArgument(int value, int lowest, int replacement, const char* warning) const
{
    if (value >= lowest)
        return value;
    warnRedirection(warning, 0);
    return replacement;
}

void MTriggerEvaluation::warnRedirection(const char* format, int value) const
{
    if (m_self) {
        m_self->warningFmt(m_line, format, value);
        return;
    }
    // The context's warn takes finished text, so it is formatted here and cut at 254 characters. A
    // format without a conversion ignores the value, hence the 0 some callers pass.
    char text[255];
    std::snprintf(text, sizeof text, format, value);
    m_context.warn(text);
}

void MTriggerEvaluation::warnArgument(const char* text) const
{
    if (!m_self)
        m_context.warn(text);
    else if (m_redirected && m_target && m_target != m_self)
        m_self->warningRedirected(m_target, text);
    else
        m_self->warningFmt(m_line, "%s", text);
}

void MTriggerEvaluation::warnContext(const char* text) const { m_context.warn(text); }

bool MTriggerEvaluation::intArgument(int index, int& value) const
{
    const MTriggerArgument& argument = m_arguments[index];
    if (argument.isBottom())
        return false;
    // The conversion cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. A whole float such as 3.0
    // is warned about too.
    if (argument.isFloat()) {
        warnArgument("trigger arg truncated to int");
        value = int(argument.value.f);
    } else {
        value = argument.value.i;
    }
    return true;
}

bool MTriggerEvaluation::convert(float& value) const
{
    // The scale is that of the evaluating player, even when the value was read from a
    // redirection's target.
    if (m_self) {
        value = m_self->screenToLocal(value);
        return true;
    }
    double stageWidth = 0;
    // A width of zero or less is refused before it can be divided by; value is then left as it
    // was.
    if (!g_system || !MTriggerReadings::stageCoordinateWidth(stageWidth) || stageWidth <= 0)
        return false;
    // With a game 1280 wide and a stage 320 wide the scale is 4, so 100 becomes 25.
    value = float(value / (g_system->gameCoord.width / stageWidth));
    return true;
}

void MTriggerEvaluation::pushConverted(float value) const
{
    if (convert(value))
        pushFloat(value);
    else
        pushBottom();
}

MPlayer* MTriggerEvaluation::parentOf(const MPlayer& player) const
{
    MPlayer* parent = player.parent;
    // The id is compared as well because a slot can be reused: the record may be active again but
    // belong to another player.
    if (!player.isHelper || !parent || !parent->active || parent->id != player.parentId)
        return nullptr;
    return parent;
}

int MTriggerEvaluation::sideOfTarget() const
{
    // A helper counts for the side of its root. Without a target the side is 0, which
    // secondPlayerOfSide turns into null.
    const MPlayer* anchor = m_target && m_target->root ? m_target->root : m_target;
    return anchor ? int(anchor->team) : 0;
}

// Players 3 and 4 are the second players of sides 1 and 2.
MPlayer* MTriggerEvaluation::secondPlayerOfSide(bool ownSide) const
{
    const int side = sideOfTarget();
    MPlayerList* list = playerList();
    if (!list || (side != 1 && side != 2))
        return nullptr;
    // For side 1 the own second player is in slot 3 and the opposing one in slot 5 - 1 = 4; for
    // side 2 these are slots 4 and 3.
    MPlayer* player = list->at(ownSide ? side + 2 : 5 - side);
    return player && player->active ? player : nullptr;
}

} // namespace Engine
