// Calls of the game flow into gameplay parts (teams, fades, match, fight frame, stage,
// explods, after-images, characters, backgrounds). Each part replaces its functions here
// with its own; until then a run has nothing of that part.
#include "engine/flow/mgamesystem.h"

#include "engine/flow/mscreenfactories.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mmenuitem.h"
#include "engine/screens/mmotif.h"

namespace Engine {

namespace {

bool notAvailable(const char* what)
{
    MGameSystem::error("%s is not available in this build\n", what);
    return false;
}

} // namespace

bool MGameSystem::settleMatch(int) { return notAvailable("The match result"); }

// The round logic keeps its win icons and combo counters; the fight screen plays its sounds.
void MGameSystem::playPowerLevelSound(int) {}


void MGameSystem::attachDebugBackground() {}
void MGameSystem::startScreenMusic() {}

} // namespace Engine

namespace Engine {

// The HitDef execution keeps the active HitDef; the state machine the tag and tested commands.
bool MTriggerReadings::standby(const MPlayer&, int&) { return false; }

} // namespace Engine
