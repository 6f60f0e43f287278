#include "mstate.h"

#include "engine/states/mlineinfo.h"
#include "engine/states/statecontroller.h"
#include "engine/support/mmemory.h"

namespace Engine {

// Overwrites every field without releasing anything, so it is meant for a fresh or already
// destroyed controller.
void MState::clear()
{
    triggers.clear();
    persistent = 1;
    ignoreHitPause = false;
    type = 0;
    for (MInstructionScope& scope : p)
        scope.setInt(0);
    record = nullptr;
    lineInfo = nullptr;
}

void MState::destroy()
{
    triggers.destroy();
    for (MInstructionScope& scope : p)
        scope.destroy();
    // The record's contents depend on the type, so they are released before its block.
    destroyControllerRecord(type, record);
    MMemory::free(record);
    record = nullptr;
    if (lineInfo) {
        // The file name is not freed, because it belongs to the statedef.
        MMemory::free(lineInfo->label);
        MMemory::free(lineInfo);
        lineInfo = nullptr;
    }
}

} // namespace Engine
