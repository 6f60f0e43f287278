/*
 * Carries a loaded character's lookups and its end of life. release logs and frees the parts one
 * by one and finishes by deleting the object itself, so no pointer to it may be used afterwards.
 */
#include "engine/gameplay/character/mcharacterdata.h"

#include "engine/gameplay/animation/manimations.h"
#include "engine/platform/msounds.h"
#include "engine/platform/msprites.h"
#include "engine/states/mstatedef.h"
#include "engine/support/mlogger.h"

namespace Engine {

// Defaulted here because the header only forward-declares several of the owned types.
MCharacterData::MCharacterData() = default;

MCharacterData::~MCharacterData() = default;

int MCharacterData::commandNumber(const char* label) const
{
    return commands.labelOf(label);
}

bool MCharacterData::parseStateDefs(MTextFile* file, const char* fileName)
{
    return Engine::parseStateDefs(this, stateDefs.get(), file, fileName);
}

void MCharacterData::release()
{
    MLogger::log("Freeing player RC %s...", name);
    aiHints.reset();
    MLogger::log("CMD...");
    commands.clear();
    MLogger::log("CNS...");
    if (stateDefs) {
        // Each state gets its destroy call while the map still holds it.
        for (MStateDef* state = stateDefs->getFirst(); state; state = stateDefs->getNext())
            state->destroy();
        stateDefs.reset();
    }
    MLogger::log("SFF...");
    sprites.reset();
    MLogger::log("AIR...");
    animations.reset();
    MLogger::log("SND...");
    sounds.reset();
    MLogger::log("Misc...");
    for (std::unique_ptr<char[]>& quote : victoryQuotes)
        quote.reset();
    delete this;
    // Must touch no member, since the object is gone by now.
    MLogger::log("OK\n");
}

} // namespace Engine
