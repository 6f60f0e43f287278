#pragma once

#include "mugenglobal.h"

#include "engine/support/version.h"

namespace Engine {

// One catalogue name of a trigger.
struct MTriggerName
{
    const char* name;
    int id;
    // The lowest character version for which the name compiles without a message; 0 none.
    unsigned gate;
    // 1 int, 2 float; 0 decided by the trigger's argument.
    int resultType;
    int selector;
};

// A named row of the hit variables or of the character constants.
struct MNamedValue
{
    const char* name;
    int resultType;
    bool scaled;
};

// The GetHitVar names' ids, in the order of their table.
enum MHitVar : int {
    HitVarXVelAdd,
    HitVarYVelAdd,
    HitVarType,
    HitVarAnimType,
    HitVarAirType,
    HitVarGroundType,
    HitVarDamage,
    HitVarHitCount,
    HitVarFallCount,
    HitVarHitShakeTime,
    HitVarHitTime,
    HitVarSlideTime,
    HitVarCtrlTime,
    HitVarRecoverTime,
    HitVarXOff,
    HitVarYOff,
    // Only for characters older than 1.0.
    HitVarZOff,
    HitVarXVel,
    HitVarYVel,
    HitVarYAccel,
    HitVarChainId,
    HitVarGuarded,
    HitVarIsBound,
    HitVarFall,
    HitVarFallDamage,
    HitVarFallXVel,
    HitVarFallYVel,
    HitVarFallRecover,
    HitVarFallTime,
    HitVarFallRecoverTime,
    HitVarFallKill,
    HitVarFallEnvShakeTime,
    HitVarFallEnvShakeDir,
    HitVarFallEnvShakeAmpl,
    HitVarFallEnvShakeFreq,
    HitVarFallEnvShakePhase,
    HitVarCount
};

// A catalogue name matched by its beginning; the rest of the name is its suffix (WinKO,
// ProjHit12).
struct MTriggerPrefix
{
    const char* prefix;
    int id;
};

// The exact-name entry of the catalogue, or null.
const MTriggerName* findTriggerName(const char* lowerName);
const MTriggerName* triggerNames(int& count);
// The entry whose prefix begins the lower-cased name, or null; tried after the exact names.
const MTriggerPrefix* findTriggerPrefix(const char* lowerName);
const MTriggerPrefix* triggerPrefixes(int& count);

// The row index of a lower-cased name, or -1.
int findHitVar(const char* lowerName);
int findConstant(const char* lowerName);
const MNamedValue& hitVar(int id);
const MNamedValue& constant(int index);
int constantCount();
int hitVarCount();


} // namespace Engine
