#pragma once

#include "engine/states/effectrecords.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;

// The parameters of HitDef, ReversalDef and of a Projectile's hit. Expressions are
// compiled scopes; "const" fields are decided at load. Derived defaults are independent
// copies of other fields' programs.
struct MHitDefController
{
    int affectTeam;
    int attr;
    MInstructionScope id, chainId, noChainId[2], kill, guardKill, fallKill, hitOnce, airJuggle;
    MInstructionScope damage[2], getPower[2], givePower[2], pauseTime[2], numHits;
    MInstructionScope hitSound[2];
    bool hitSoundCommon;
    MInstructionScope guardSound[2];
    bool guardSoundCommon;
    int guardFlag;
    int hitFlag;
    MInstructionScope priority;
    int priorityType;
    MInstructionScope p1StateNo, p2StateNo, p2GetP1State, p2BindTime, p1SprPriority, p2SprPriority;
    int animType;
    MInstructionScope forceStand, forceNoFall;
    bool forceStandGiven;
    int reversalAttr;
    MInstructionScope fallDamage;
    int fallAnimType;
    MInstructionScope fallXVelocity, fallYVelocity, fallRecover, fallRecoverTime;
    MEnvShakeController fallShake;
    MInstructionScope fall, sparkNo;
    bool sparkNoOwn;
    MInstructionScope guardSparkNo;
    bool guardSparkNoOwn;
    MInstructionScope sparkFacing, sparkXY[2], p1Facing, p1GetP2Facing, minDist[2], maxDist[2], p2Facing;
    int groundType;
    MInstructionScope groundHitTime, groundSlideTime, groundVelocity[2], groundCornerPush;
    int airType;
    int airAnimType;
    MInstructionScope airHitTime, airFall, airVelocity[2], airCornerPush;
    MInstructionScope downBounce, downHitTime, downVelocity[2], downCornerPush;
    MInstructionScope guardVelocity, guardHitTime, guardSlideTime, guardCtrlTime, guardDist, guardPauseTime[2];
    MInstructionScope guardCornerPush, airGuardVelocity[2], airGuardCtrlTime, airGuardCornerPush, yAccel;
    MPalFXController palFX;
    MEnvShakeController hitShake;

    // The defaults; info gives the character's coordinate width.
    void clear(const MExecContextInfo* info);
};

bool parseHitDef(MExecContextInfo* info, MTextFile* file, MHitDefController* hitDef);
// ReversalDef: "reversal.attr", then the whole HitDef.
bool parseReversalDef(MExecContextInfo* info, MTextFile* file, MHitDefController* hitDef);
// The two-component velocity ("n" for a component not given).
bool parseVelocity(MExecContextInfo* info, const char* text, MInstructionScope& x, MInstructionScope& y);
void destroyHitDef(MHitDefController* hitDef);

} // namespace Engine
