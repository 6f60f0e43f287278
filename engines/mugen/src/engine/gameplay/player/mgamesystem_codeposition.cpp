// Where a player's state machine stands in its character's files, for the debugger's line
// breakpoints and its current-code marker.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/states/mlineinfo.h"
#include "engine/states/mstatedef.h"

#include <array>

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

// The state files the debugger stood in last, with where they are: the character's folder,
// else where the game found them (common states in the data folder). Looking costs the disk,
// so each name is resolved once while it stays in use.
struct CodeFile
{
    QByteArray game;
    QByteArray folder;
    QByteArray name;
    QByteArray path;
};
std::array<CodeFile, 8> s_codeFiles;
std::size_t s_nextCodeFile = 0;

const QByteArray& codeFilePath(MGameSystem& game, const QByteArray& gameFolder, const char* folder,
                               const char* name)
{
    for (const CodeFile& known : s_codeFiles) {
        if (known.name == name && known.folder == folder && known.game == gameFolder && !known.path.isEmpty())
            return known.path;
    }
    CodeFile& entry = s_codeFiles[s_nextCodeFile];
    s_nextCodeFile = (s_nextCodeFile + 1) % s_codeFiles.size();
    entry.game = gameFolder;
    entry.folder = folder;
    entry.name = name;
    QByteArray base = entry.folder;
    if (!base.isEmpty() && !base.endsWith('/') && !base.endsWith('\\'))
        base += '/';
    // Where the loader looked: the character's folder, then the game's folders.
    if (!game.absoluteFileName(entry.path, name, nullptr, base.constData()))
        entry.path = base + entry.name;
    entry.path.truncate(CodeFileMax);
    return entry.path;
}

} // namespace

bool MGameSystem::playerCodePosition(const MPlayer* player, QByteArray& file, int& line) const
{
    const MStateMachineStep& machine = player->machine;
    const MStateDef* state = machine.stateDef;
    if (!state || !state->lineInfo || !state->lineInfo->fileName)
        return false;
    const MCharacter* entry = characters && player->charData ? characters->entry(player->charData->charIndex) : nullptr;
    file = codeFilePath(*g_system, gameFolder, entry ? entry->folder : "", state->lineInfo->fileName);
    const MState* controller = machine.controller;
    const bool inTriggers = machine.innerPhase == TriggerAllPhase || machine.innerPhase == TriggersPhase;
    if (controller && inTriggers)
        line = triggerLine(*controller, machine);
    else
        line = controller && controller->lineInfo ? int(controller->lineInfo->line) : 0;
    return true;
}

} // namespace Engine
