#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugenvshake.h"
#include "engine/gameplay/player/mplayerstatedata.h"
#include "engine/platform/mpalfxinfo.h"

#include <cstdint>

namespace Engine {

// A hit or guard sound: from the game's common sounds or the attacker's.
struct MHitSound
{
    std::int32_t group = -1;
    std::int32_t number = 0;
    bool common = false;
};

// The live hit definition of a HitDef, a ReversalDef or a projectile, filled when its
// controller runs; hit detection and resolution read it and keep their working values in
// it (the pending juggle cost, the attribute with the attacker's state bits). Velocities
// and distances are in the state owner's local units. A float not given holds all bits
// set (a NaN), an int not given -2147483648, a snap distance not given -1025.
struct MHitDef
{
    enum HitFlag : std::int32_t {
        FallFlag = 0x1,
        Given = 0x2,
        High = 0x4,
        Low = 0x8,
        Air = 0x10,
        Falling = 0x20,
        Down = 0x40,
        PlusP = 0x80,
        GetHitOnly = 0x100,
    };
    enum PriorityType : std::int32_t { PriorityHit = 0, PriorityMiss = 1, PriorityDodge = 2 };
    // Ground and air hit types.
    enum HitType : std::int32_t { TypeNone = 0, TypeHigh = 1, TypeLow = 2, TypeTrip = 3 };
    static constexpr std::int32_t NotGivenDistance = -1025;

    bool active = false;
    bool hitOnceDone = false;
    // 1 F, 2 E, 3 B.
    std::int32_t affectTeam = 2;
    std::int32_t attr = 0;
    std::int32_t activationId = -1;
    std::int32_t id = 0;
    std::int32_t chainId = -1;
    std::int32_t noChainId[2] = {-1, -1};
    bool kill = true;
    bool guardKill = true;
    bool fallKill = true;
    bool hitOnce = false;
    std::int32_t juggle = 0;
    std::int32_t pendingJuggle = 0;
    std::int32_t damage = 0;
    std::int32_t guardDamage = 0;
    std::int32_t getPower = 0;
    std::int32_t guardGetPower = 0;
    std::int32_t givePower = 0;
    std::int32_t guardGivePower = 0;
    std::int32_t pauseTime = 0;
    std::int32_t shakeTime = 0;
    std::int32_t guardPauseTime = 0;
    std::int32_t guardShakeTime = 0;
    std::int32_t numHits = 1;
    MHitSound hitSound;
    MHitSound guardSound;
    std::int32_t guardFlag = 0;
    std::int32_t hitFlag = 0;
    std::int32_t priority = 4;
    std::int32_t priorityType = PriorityHit;
    std::int32_t p1StateNo = -1;
    std::int32_t p2StateNo = -1;
    bool p2GetP1State = false;
    // The attacker's state source, captured for p2getp1state.
    MPlayerStateData p2StateData;
    std::int32_t p2BindTime = 0;
    std::int32_t p1SprPriority = 1;
    std::int32_t p2SprPriority = 0;
    // 0 Light, 1 Medium, 2 Hard, 3 Back, 4 Up, 5 DiagUp.
    std::int32_t animType = 0;
    std::int32_t airAnimType = 0;
    std::int32_t fallAnimType = 0;
    bool forceStand = false;
    bool forceNoFall = false;
    // 0 for a HitDef.
    std::int32_t reversalAttr = 0;
    std::int32_t fallDamage = 0;
    float fallVelocity[2] = {};
    bool fallRecover = true;
    std::int32_t fallRecoverTime = 4;
    MEnvShake fallEnvShake;
    MEnvShake envShake;
    std::int32_t sparkNo = 0;
    bool sparkNoOwn = false;
    std::int32_t guardSparkNo = 0;
    bool guardSparkNoOwn = false;
    std::int32_t sparkFacing = 1;
    std::int32_t sparkXY[2] = {};
    std::int32_t p1Facing = 0;
    std::int32_t p1GetP2Facing = 0;
    std::int32_t snapMin[2] = {NotGivenDistance, NotGivenDistance};
    std::int32_t snapMax[2] = {NotGivenDistance, NotGivenDistance};
    std::int32_t p2Facing = 0;
    std::int32_t groundType = TypeHigh;
    std::int32_t groundHitTime = 0;
    std::int32_t groundSlideTime = 0;
    float groundVelocity[2] = {};
    float groundCornerPush = 0;
    std::int32_t airType = TypeHigh;
    std::int32_t airHitTime = 20;
    float airFall = 0;
    float airVelocity[2] = {};
    float airCornerPush = 0;
    bool downBounce = false;
    std::int32_t downHitTime = 20;
    float downVelocity[2] = {};
    float downCornerPush = 0;
    float guardVelocity = 0;
    std::int32_t guardHitTime = 0;
    std::int32_t guardSlideTime = 0;
    std::int32_t guardCtrlTime = 0;
    // -1 not given.
    std::int32_t guardDist = -1;
    float guardCornerPush = 0;
    float airGuardVelocity[2] = {};
    std::int32_t airGuardCtrlTime = 0;
    float airGuardCornerPush = 0;
    float yAccel = 0;
    MPalFX palFX;
};

} // namespace Engine
