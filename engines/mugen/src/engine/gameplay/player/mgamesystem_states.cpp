// What the state language takes from the running game: its error log, the players' and the
// game's triggers and variables, and the values its loaders read.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/background/mbgctrl.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mtriggerevaluation.h"
#include "engine/states/mstatebindings.h"

namespace Engine {

namespace {

void reportError(const char* text)
{
    // The text goes in as an argument, so a percent sign in it is printed and not read as a
    // format.
    MGameSystem::error("%s", text);
}

int currentTick()
{
    // Reads as tick 0 while no game exists.
    return g_system ? g_system->gameTick : 0;
}

void describePlayer(const void* object, const char** name, int* id, int* stateNo)
{
    // The object must be an MPlayer; the name handed out points into its record and is good only
    // as long as that record lives.
    const auto* player = static_cast<const MPlayer*>(object);
    *name = player->name;
    *id = player->id;
    *stateNo = player->stateNo;
}

const char* controllerName(const void* object)
{
    // Here the object must be an MBGCtrl, and the text belongs to its name string.
    return static_cast<const MBGCtrl*>(object)->name.c_str();
}

void assignVariable(const MInstructionScope::ExecContext& context, int op, int index, MInstructionValue value)
{
    auto* player = static_cast<MPlayer*>(context.object);
    // The op picks both the target array and the member of value that is read: i for integers, f
    // for floats. The index is used as given, so it must already be in range, 0 to 59 for var and
    // 0 to 39 for fvar. The stage and game cases write to g_system and leave the player alone.
    switch (op) {
    case OpAssignVar:
        player->var[index] = value.i;
        break;
    case OpAssignFVar:
        player->fvar[index] = value.f;
        break;
    case OpAssignStageVar:
        g_system->stageVars[index] = value.i;
        break;
    case OpAssignStageFVar:
        g_system->stageFVars[index] = value.f;
        break;
    case OpAssignGameVar:
        g_system->gameVars[index] = value.i;
        break;
    case OpAssignGameFVar:
        g_system->gameFVars[index] = value.f;
        break;
    default:
        break;
    }
}

int gameVariableCount(bool floats)
{
    return g_system ? (floats ? g_system->gameFVarCount : g_system->gameVarCount) : 0;
}

} // namespace

void MGameSystem::bindStateLanguage(bool bound)
{
    // Everything returns to its defaults first, so unbinding ends here and a new binding inherits
    // nothing from the last one.
    g_stateBindings = MStateBindings();
    if (!bound)
        return;
    g_stateBindings.error = reportError;
    g_stateBindings.gameTick = currentTick;
    // Bound by address, so later changes of gameType are seen through it and this object must
    // outlive the binding. explodVersion below is instead taken as it stands at this call.
    g_stateBindings.gameType = &gameType;
    g_stateBindings.describePlayer = describePlayer;
    g_stateBindings.bgControllerName = controllerName;
    g_stateBindings.gameTriggers = MTriggerEvaluation::handlers();
    g_stateBindings.playerReads = MTriggerEvaluation::reads();
    g_stateBindings.repeatableReads = MTriggerEvaluation::repeatableReads();
    g_stateBindings.redirectedRead = MTriggerEvaluation::readRedirected;
    g_stateBindings.assignVariable = assignVariable;
    g_stateBindings.gameVariableCount = gameVariableCount;
    g_stateBindings.lineInformation = debugLineNumbers;
    g_stateBindings.forcedExplodVersion = unsigned(explodVersion);
    g_stateBindings.gameCoordinateWidth = gameCoord.width;
    g_stateBindings.attackLifeToPowerMul = attackLifeToPowerMul;
    g_stateBindings.getHitLifeToPowerMul = getHitLifeToPowerMul;
}

} // namespace Engine
