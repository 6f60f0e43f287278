// Where a player's state machine stands in its character's files, for the debugger's line
// breakpoints and its current-code marker.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/states/mlineinfo.h"
#include "engine/states/mstatedef.h"

namespace Engine {

namespace {

constexpr int CodeFileMax = 511;
// The inner phases of the state machine that evaluate trigger lines.
constexpr int TriggerAllPhase = 2;
constexpr int TriggersPhase = 3;

// The source line of the trigger line about to be evaluated; 0 when the controller has none.
int triggerLine(const MState& controller, const MStateMachineStep& machine)
{
    const MTriggerLines& triggers = controller.triggers;
    const int slot = triggers.lines ? triggers.lines->find(machine.triggerGroup, machine.triggerLine) : -1;
    return slot >= 0 && triggers.sourceLines ? triggers.sourceLines[slot] : 0;
}

} // namespace

bool MGameSystem::playerCodePosition(const MPlayer* player, QByteArray& file, int& line) const
{
    const MStateMachineStep& machine = player->machine;
    const MStateDef* state = machine.stateDef;
    if (!state || !state->lineInfo || !state->lineInfo->fileName)
        return false;
    const MCharacter* entry = characters && player->charData ? characters->entry(player->charData->charIndex) : nullptr;
    file = entry ? QByteArray(entry->folder) : QByteArray();
    if (!file.isEmpty() && !file.endsWith('/') && !file.endsWith('\\'))
        file += '/';
    file += state->lineInfo->fileName;
    file.truncate(CodeFileMax);
    const MState* controller = machine.controller;
    const bool inTriggers = machine.innerPhase == TriggerAllPhase || machine.innerPhase == TriggersPhase;
    if (controller && inTriggers)
        line = triggerLine(*controller, machine);
    else
        line = controller && controller->lineInfo ? int(controller->lineInfo->line) : 0;
    return true;
}

} // namespace Engine
