#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/maiclsn.h"
#include "engine/gameplay/character/maimove.h"

#include <cstdint>

namespace Engine {

// One input that led to the table's state; matched by key.
struct MAIInput
{
    std::int32_t key;
    std::int32_t values[2];
    std::int32_t flags;
};

// What a character did in one state, as learned; the same layout in memory and in the file.
struct MAITable
{
    static constexpr int InputCapacity = 32;
    // The contact result of a recorded move.
    enum Contact { Any = -1, NoContact = 0, Guarded = 1, Hit = 2 };

    MAIInput inputs[InputCapacity];
    std::int32_t inputCount;
    std::int32_t stateNo;
    std::int32_t startValue;
    // Copied from the state when recording starts; the first word is what the AI replays.
    std::int32_t stateInfo[10];
    MAIMove startup;
    // No contact, guarded, hit: up to the last tick the attack was active.
    MAIMove forms[3];
    MAICLSN attackReach;
    MAICLSN clsnReach;
    std::int32_t hitFlags;
    std::int32_t guardFlags;
    std::int32_t attr;
    std::int32_t attr2;
    MAIVector4 damage;
    // No contact, guarded, hit: up to the first tick with control after the attack.
    MAIMove toControl[3];
    // No contact, guarded, hit: up to the end of the move.
    MAIMove toEnd[3];

    // Merges other (recorded with the given contact) into this table.
    void update(const MAITable* other, int kind);
};

static_assert(sizeof(MAITable) == 1204, "file layout");

} // namespace Engine
