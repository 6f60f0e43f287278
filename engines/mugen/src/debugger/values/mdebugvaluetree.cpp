/*
 * Creates the top-level nodes of the variables tree, each with this model as its parent and paired
 * with a fixed, untranslated string. Two classes serve two rows each: MDebugPause is told apart by
 * an index of 0 or 1, and MDebugPalFX by the category of its items and a mode that must be changed
 * together with it.
 */
#include "mdebugvaluetree.h"

#include "debugger/memulfields.h"
#include "debugger/values/mdebugeffectnodes.h"
#include "debugger/values/mdebugmatchnodes.h"
#include "debugger/values/mdebugplayernodes.h"
#include "debugger/values/mdebugstatemachine.h"

QList<MDebugModel::TopLevelNode> MDebugValueTree::createTopLevelNodes()
{
    using F = MEmulFields;
    return {
        {new MDebugPlayerList(this), QStringLiteral("players")},
        {new MDebugAssert(this), QStringLiteral("assert.special")},
        {new MDebugStateMachine(this), QStringLiteral("state.machine")},
        {new MDebugPause(this, 0), QStringLiteral("pause")},
        {new MDebugPause(this, 1), QStringLiteral("super.pause")},
        {new MDebugExplodList(this), QStringLiteral("explods")},
        {new MDebugMatchInfo(this), QStringLiteral("match")},
        {new MDebugStage(this), QStringLiteral("stage")},
        {new MDebugBGs(this), QStringLiteral("bgs")},
        {new MDebugPalFX(this, MDebugIndexes(F::BackgroundPalFX), MDebugPalFX::Backgrounds),
         QStringLiteral("bg.palFX")},
        {new MDebugPalFX(this, MDebugIndexes(F::FightPalFX), MDebugPalFX::Fight), QStringLiteral("fight.palFX")},
        {new MDebugEnvshake(this), QStringLiteral("envshake")},
    };
}
