// The character table's entries made for a run rather than read from the select list: the
// character project's own entry, and the table of a run that shows no select list.
#include "engine/flow/mgamesystem.h"

#include "engine/flow/mprojectcharacter.h"
#include "engine/gameplay/character/mcharacters.h"

#include <cstdio>
#include <memory>
#include <new>

namespace Engine {

int MGameSystem::addProjectCharacter(const MProjectCharacter& info)
{
    MCharacter* entry = characters ? characters->entry(characters->count) : nullptr;
    if (!entry) {
        error("No room for the project's character in the character table\n");
        return -1;
    }
    std::snprintf(entry->defFile, sizeof entry->defFile, "%s", info.defFile.constData());
    std::snprintf(entry->folder, sizeof entry->folder, "%s", info.folder.constData());
    entry->availablePalettes = info.availablePalettes;
    entry->freePalettes = info.availablePalettes;
    return characters->count;
}

void MGameSystem::makeSingleEntryCharacterTable()
{
    auto table = std::unique_ptr<MCharacters>(new (std::nothrow) MCharacters);
    if (table) {
        // No select list: the one entry is the place of the project's character.
        table->chars.reset(new (std::nothrow) MCharacter[1]);
        table->matchOrder.reset(new (std::nothrow) std::int32_t[1]{-1});
    }
    if (!table || !table->chars || !table->matchOrder || !table->preCache.initialize(false)) {
        outOfMemory();
        return;
    }
    table->capacity = 1;
    characters = table.release();
}

} // namespace Engine
