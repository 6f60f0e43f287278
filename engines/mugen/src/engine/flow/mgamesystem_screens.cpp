// The screenpack, select data, storyboards and screens that the flow starts.
#include "engine/flow/mgamesystem.h"

#include "engine/flow/mscreenfactories.h"

namespace Engine {

namespace {

bool screenMissing(const char* what)
{
    MGameSystem::error("%s is not available in this build\n", what);
    return false;
}

} // namespace

void MGameSystem::loadSelectData() {}
void MGameSystem::releaseStageList() {}
int MGameSystem::stageCount() const { return 0; }
QByteArray MGameSystem::stageName(int) const { return QByteArray(); }
int MGameSystem::fightScreenRounds() const { return 0; }

bool MGameSystem::storyboardTick() { return true; }
void MGameSystem::storyboardFade() {}
void MGameSystem::storyboardRender() {}
void MGameSystem::releaseStoryboard() {}
bool MGameSystem::startStoryboardScreen() { return screenMissing("The storyboard screen"); }
bool MGameSystem::playStoryboard() { return screenMissing("The storyboard screen"); }

bool modeSelectionCommonLoop(MCommonLoop&) { return screenMissing("The title screen"); }
bool charSelectionCommonLoop(MCommonLoop&) { return screenMissing("The character select screen"); }
bool optionsCommonLoop(MCommonLoop&) { return screenMissing("The options screen"); }
bool victoryCommonLoop(MCommonLoop&) { return screenMissing("The victory screen"); }
bool winCommonLoop(MCommonLoop&) { return screenMissing("The win screen"); }
bool resultCommonLoop(MCommonLoop&) { return screenMissing("The result screen"); }
bool continueCommonLoop(MCommonLoop&) { return screenMissing("The continue screen"); }
bool versusCommonLoop(MCommonLoop&) { return screenMissing("The versus screen"); }

} // namespace Engine
