// The screenpack, select data, storyboards and screens that the flow starts.
#include "engine/flow/mgamesystem.h"

#include "engine/flow/mprojectcharacter.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mselectinfo.h"
#include "engine/screens/mstoryboard.h"
#include "engine/support/mlogger.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mmemory.h"

#include "kv/project/project.h"

#include <cstring>

namespace Engine {

// Connects the flow with the select data, the fight screen's settings and the storyboards. Stage
// and cell lookups give 0, an empty name or null when their data is absent, so callers need no
// test of their own, but a select file that fails to load here is fatal. A storyboard is read from
// the project by startStoryboardScreen, installed in loop by playStoryboard, and then driven by
// the tick, fade and render calls of the common loop.
void MGameSystem::loadSelectData()
{
    // Without a screenpack there is no select definition: the table stays empty.
    if (!selectInfo || !characters)
        return;
    if (!selectInfo->load())
        fatalError("Cannot load char select data in %s\n", selectInfo->selectFile.constData());
    MLogger::log("finding characters...");
    if (!selectInfo->loadAssets(*characters, motifLocalCoord.width))
        fatalError("Error finding characters/stages in %s\n", selectInfo->selectFile.constData());
}

void MGameSystem::releaseStageList()
{
    if (selectInfo)
        selectInfo->stages.clear();
}

int MGameSystem::stageCount() const
{
    return selectInfo ? int(selectInfo->stages.size()) : 0;
}

QByteArray MGameSystem::stageName(int index) const
{
    return index >= 0 && index < stageCount() ? selectInfo->stages[std::size_t(index)].fileName : QByteArray();
}

// The rounds a side must win, the value the result screen's continue count takes.
int MGameSystem::fightScreenRounds() const
{
    return fightScreen ? fightScreen->round.matchWins : 0;
}

bool MGameSystem::storyboardTick() { return !loop.storyboard || loop.storyboard->tick(); }
void MGameSystem::storyboardFade()
{
    if (loop.storyboard)
        loop.storyboard->fade();
}
void MGameSystem::storyboardRender()
{
    if (loop.storyboard)
        loop.storyboard->render();
}
// loop holds the storyboard through a raw pointer that it owns. Clearing it makes a second call
// harmless.
void MGameSystem::releaseStoryboard()
{
    delete loop.storyboard;
    loop.storyboard = nullptr;
}

// Only a project of type 2 holds a storyboard. Size, offset and scale are read from its text, the
// storyboard itself from the project; empty or unreadable text throws.
bool MGameSystem::startStoryboardScreen()
{
    if (!project || project->type() != 2)
        return false;
    MSize size{320, 240};
    MPoint offset;
    double scale = 1.0;
    // The text the editor holds, in the document's own encoding.
    const QByteArray bytes = MProjectCharacter::mainText(*project);
    MFile file;
    MTextFile text;
    void* copy = bytes.isEmpty() ? nullptr : MMemory::alloc(std::size_t(bytes.size()));
    if (copy) {
        std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
        file.open(copy, std::size_t(bytes.size()), true);
    }
    if (!copy || !text.load(file, 0))
        throw "Error loading storyboard";
    MStoryboard::infoFromText(&text, size, offset, scale);
    std::unique_ptr<MStoryboard> storyboard = MStoryboard::fromProject(project);
    if (!storyboard)
        error("%s\n", g_lastError);
    return playStoryboard(std::move(storyboard), size, offset, scale);
}

// Takes over the storyboard and prepares loop, but does not start it: beginGameFlow does that
// afterwards. A null storyboard gives false and leaves loop untouched.
bool MGameSystem::playStoryboard(std::unique_ptr<MStoryboard> storyboard, MSize size, MPoint offset, double scale)
{
    if (!storyboard)
        return false;
    storyboard->offset = offset;
    float s = float(scale * motifScale);
    storyboard->scale = MPointF{s, s};
    // A scale that is zero or negative falls back to 1, for the storyboard as well as for the clip
    // rectangle.
    if (s <= 0) {
        storyboard->scale = MPointF{1, 1};
        s = 1;
    }
    // The right and bottom edges are inclusive, hence the - 1: 320x240 at scale 2 and offset 0
    // gives 0 to 639 and 0 to 479.
    MGraphicsSystem::setClipRect(MRect{offset.x, offset.y, offset.x + int(size.width * s) - 1,
                                       offset.y + int(size.height * s) - 1});
    // Must come before loop is reset, which would drop the pointer to the previous storyboard.
    releaseStoryboard();
    loop = MCommonLoop();
    loop.id = MCommonLoop::Storyboard;
    loop.ticksPerSecond = 60;
    loop.fadeInTime = 10;
    loop.fadeOutTime = 10;
    loop.scale = 1.0f;
    loop.storyboard = storyboard.release();
    loop.postInput = &MStoryboard::postInput;
    return true;
}


// Goes from the roster index to the character's entry and from its cellIndex to the cell; a
// negative index gives null.
MSelectCell* MGameSystem::selectCellOf(int charIndex) const
{
    const MCharacter* entry = characters && charIndex >= 0 ? characters->entry(charIndex) : nullptr;
    return entry && selectInfo ? selectInfo->cell(entry->cellIndex) : nullptr;
}

} // namespace Engine
