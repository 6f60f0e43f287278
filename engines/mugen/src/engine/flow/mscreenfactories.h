#pragma once

#include "mugenglobal.h"

namespace Engine {

struct MCommonLoop;

// The screens' factories: each fills the zeroed common-loop record for its screen; false
// when the screen cannot start.
bool modeSelectionCommonLoop(MCommonLoop& loop);
bool charSelectionCommonLoop(MCommonLoop& loop);
bool optionsCommonLoop(MCommonLoop& loop);
bool matchCommonLoop(MCommonLoop& loop);
bool victoryCommonLoop(MCommonLoop& loop);
bool winCommonLoop(MCommonLoop& loop);
bool resultCommonLoop(MCommonLoop& loop);
bool continueCommonLoop(MCommonLoop& loop);
bool versusCommonLoop(MCommonLoop& loop);

} // namespace Engine
