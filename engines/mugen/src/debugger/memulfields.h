#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"
#include "debugger/memulfieldref.h"

#include <cstdint>

namespace Engine {
class MGameSystem;
}

// One row of a category of watched values; its field id is its position in the category.
struct MEmulField
{
    // The row's name, as the value tree shows it and dotted names spell it.
    const char* name;
    // The value type of the row's item (MDebugData::Int32Type ...) and, for strings, its
    // number of characters.
    std::uint8_t type;
    std::uint8_t length;
    MEmulWrite rule;
    // The field in the category's record; null while this build keeps no such field.
    MEmulFieldRef (*ref)(void* record, MDebugData::Item item);
};

// The categories of the emulator's watched values: for each, its rows and how the engine
// record they live in follows from an item. Registration, write-back and the value tree's
// rows all read these tables.
class MEmulFields
{
public:
    enum Number : unsigned {
        Player = 1,
        PlayerAssert = 2,
        PlayerBind = 3,
        HitOverride = 4,
        PlayerPalFX = 5,
        PlayerRemap = 6,
        PlayerAnimation = 7,
        PlayerAfterImage = 8,
        PlayerAfterImageFrame = 9,
        PlayerAfterImageFramePalFX = 10,
        Target = 11,
        Command = 12,
        Explod = 13,
        ExplodBind = 14,
        ExplodRemap = 15,
        ExplodWindow = 16,
        ExplodAnimation = 17,
        ExplodPalFX = 18,
        BackgroundPalFX = 19,
        FightPalFX = 20,
        Backgrounds = 21,
        BackgroundElement = 22,
        BackgroundController = 23,
        BackgroundControllerIds = 24,
        GlobalAssert = 25,
        Pause = 26,
        Match = 27,
        StateMachine = 28,
        EnvShake = 29,
        Stage = 30,
        Projectile = 31,
        ProjectilePalFX = 32,
        ProjectileAfterImage = 33,
        ProjectileAfterImageFrame = 34,
        ProjectileAfterImageFramePalFX = 35,
        ProjectileAnimation = 36,
        ProjectileRemap = 37,
        Last = ProjectileRemap,
    };

    struct Category
    {
        const MEmulField* rows;
        unsigned count;
        // The record an item names in the running game, or null.
        void* (*locate)(Engine::MGameSystem& block, MDebugData::Item item);
        // The row every item of the category binds to and writes through, whatever its
        // field id (-1: the field id's row).
        int bindRow;
        int writeRow;
        // The answer to a write of a field id past the rows.
        bool acceptsBeyond;
        // Nothing of it is ever written: writes are accepted without effect.
        bool readOnly;
    };

    // Null for 0 and above Last.
    static const Category* category(unsigned number);
    // The row of a category, or null.
    static const MEmulField* row(unsigned category, unsigned field);
    // The item of a category's row with the given indexes.
    static MDebugData::Item item(unsigned category, unsigned field, unsigned index = 0, unsigned subIndex1 = 0,
                                 unsigned subIndex2 = 0);
    // The field an item names in the running game, for binding or for writing; invalid
    // when the game has none.
    static MEmulFieldRef bindField(Engine::MGameSystem& block, MDebugData::Item item);
    static MEmulFieldRef writeField(Engine::MGameSystem& block, MDebugData::Item item, const MEmulField*& row);
};
