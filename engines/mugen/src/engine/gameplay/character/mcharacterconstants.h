/*
 * Lays out a character's constants as a flat run of four-byte slots, so a constant's index is its
 * byte offset divided by four. Adding, removing or moving a field shifts the indexes after it. The
 * size check notices a changed number of slots, but not two fields that have traded places.
 */
#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

// A character's constants, in the order the state language's constant table indexes them
// (every field four bytes). Local units of the character unless a field is a factor.
struct MCharacterConstants
{
    std::int32_t life;
    std::int32_t power;
    std::int32_t attack;
    // A pair takes two neighbouring slots, here 3 and 4, which puts airJuggle in slot 5.
    std::int32_t attackZWidth[2];
    std::int32_t airJuggle;
    std::int32_t attackDist;
    std::int32_t projAttackDist;
    std::int32_t defence;
    // Derived on load from "fall.defence_up" as 100 / (100 + value): 50 gives about 0.667.
    float fallDefenceMul;
    std::int32_t liedownTime;
    float xscale;
    float yscale;
    std::int32_t groundBack;
    std::int32_t groundFront;
    std::int32_t airBack;
    std::int32_t airFront;
    std::int32_t height;
    std::int32_t projDoScale;
    std::int32_t headPos[2];
    std::int32_t midPos[2];
    std::int32_t shadowOffset;
    float walkFwd;
    float walkBack;
    float walkUp;
    float walkDown;
    float runFwd[2];
    float runBack[2];
    float runDown[2];
    float runUp[2];
    // Has no key of its own: it is read together with jumpNeu from "jump.neu".
    float jumpY;
    float jumpNeu;
    float jumpFwd;
    float jumpBack;
    float jumpUp;
    float jumpDown;
    // Read together with runjumpFwd from "runjump.fwd".
    float runjumpY;
    float runjumpFwd;
    float runjumpBack;
    float runjumpUp;
    float runjumpDown;
    std::int32_t airJumpNum;
    std::int32_t airJumpHeight;
    // Read together with airjumpNeu from "airjump.neu".
    float airjumpY;
    float airjumpNeu;
    float airjumpFwd;
    float airjumpBack;
    float airjumpUp;
    float airjumpDown;
    float yaccel;
    float standFriction;
    float crouchFriction;
    std::int32_t sparkNo;
    std::int32_t guardSparkNo;
    // 0 or 1; a full word so that every constant sits in one table slot.
    std::int32_t koEcho;
    std::int32_t drawOffset[2];
    // Kept within 0 to 60 on load, and the float index below within 0 to 40.
    std::int32_t intPersistIndex;
    std::int32_t floatPersistIndex;
    float airGethitGroundrecover[2];
    float airGethitAirrecoverMul[2];
    float airGethitAirrecoverAdd[2];
    float airGethitAirrecoverBack;
    float airGethitAirrecoverFwd;
    float airGethitAirrecoverUp;
    float airGethitAirrecoverDown;
    float standFrictionThreshold;
    float crouchFrictionThreshold;
    float airGethitGroundlevel;
    float airGethitGroundrecoverGroundThreshold;
    float airGethitGroundrecoverGroundlevel;
    float airGethitAirrecoverThreshold;
    float airGethitAirrecoverYaccel;
    float airGethitTripGroundlevel;
    float downBounceOffset[2];
    float downBounceYaccel;
    float downBounceGroundlevel;
    float downFrictionThreshold;

    // Counts slots, not fields, so each pair adds two.
    static constexpr int ValueCount = 88;
};

static_assert(sizeof(MCharacterConstants) == MCharacterConstants::ValueCount * 4,
              "one four-byte slot per constant");

} // namespace Engine
