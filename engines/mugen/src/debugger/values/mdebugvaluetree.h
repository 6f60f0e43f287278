#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugmodel.h"

// The emulator's variables model with the value tree's twelve top-level rows: players, the
// global assert flags, the state machine, the pauses, explods, match, stage, backgrounds, the
// two group palette effects and the screen shake.
class MDebugValueTree : public MDebugModel
{
public:
    using MDebugModel::MDebugModel;

protected:
    QList<TopLevelNode> createTopLevelNodes() override;
};
