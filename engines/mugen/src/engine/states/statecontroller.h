#pragma once

#include "mugenglobal.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;
struct MState;

// Controller type ids: what the executor switches on.
enum ControllerType : int {
    CtrlNull = 0,
    CtrlChangeState = 1,
    CtrlSelfState = 2,
    CtrlTurn = 3,
    CtrlVarSet = 4,
    CtrlVarAdd = 5,
    CtrlVarRandom = 6,
    CtrlVarRangeSet = 7,
    CtrlLifeSet = 10,
    CtrlLifeAdd = 11,
    CtrlPowerSet = 12,
    CtrlPowerAdd = 13,
    CtrlCtrlSet = 20,
    CtrlPosSet = 21,
    CtrlPosAdd = 22,
    CtrlPosFreeze = 23,
    CtrlVelSet = 24,
    CtrlVelAdd = 25,
    CtrlVelMul = 26,
    CtrlGravity = 27,
    CtrlOffset = 28,
    CtrlHitBy = 30,
    CtrlNotHitBy = 31,
    CtrlChangeAnim = 32,
    CtrlChangeAnim2 = 33,
    CtrlPlaySnd = 34,
    CtrlStopSnd = 35,
    CtrlSndPan = 36,
    CtrlHitDef = 37,
    CtrlReversalDef = 38,
    CtrlProjectile = 39,
    CtrlWidth = 40,
    CtrlScreenBound = 50,
    CtrlSprPriority = 51,
    CtrlAngleDraw = 60,
    CtrlAngleSet = 61,
    CtrlAngleAdd = 62,
    CtrlAngleMul = 63,
    CtrlTrans = 65,
    CtrlTargetBind = 70,
    CtrlBindToTarget = 71,
    CtrlTargetState = 72,
    CtrlTargetPowerAdd = 73,
    CtrlTargetLifeAdd = 74,
    CtrlTargetVelSet = 75,
    CtrlTargetVelAdd = 76,
    CtrlTargetFacing = 77,
    CtrlTargetDrop = 78,
    CtrlAttackDist = 90,
    CtrlPlayerPush = 91,
    CtrlHitFallSet = 100,
    CtrlHitVelSet = 101,
    CtrlHitFallDamage = 102,
    CtrlHitFallVel = 103,
    CtrlHitAdd = 104,
    CtrlAttackMulSet = 105,
    CtrlDefenceMulSet = 106,
    CtrlStateTypeSet = 110,
    CtrlHitOverride = 120,
    CtrlMoveHitReset = 130,
    CtrlVictoryQuote = 140,
    CtrlAssertSpecial = 150,
    CtrlZoom = 151,
    CtrlEnvShake = 200,
    CtrlFallEnvShake = 201,
    CtrlEnvColor = 202,
    CtrlGameMakeAnim = 203,
    CtrlAfterImage = 210,
    CtrlAfterImageTime = 211,
    CtrlPause = 212,
    CtrlSuperPause = 213,
    CtrlMakeDust = 214,
    CtrlRemapPal = 215,
    CtrlPalFX = 216,
    CtrlFightPalFX = 217,
    CtrlBGPalFX = 218,
    CtrlAllPalFX = 219,
    CtrlExplod = 220,
    CtrlRemoveExplod = 221,
    CtrlExplodBindTime = 222,
    CtrlModifyExplod = 223,
    CtrlHelper = 300,
    CtrlDestroySelf = 301,
    CtrlParentVarSet = 304,
    CtrlParentVarAdd = 305,
    CtrlDisplayToClipboard = 310,
    CtrlAppendToClipboard = 311,
    CtrlClearClipboard = 312,
    CtrlBindToParent = 320,
    CtrlBindToRoot = 321,
    CtrlModifyBG = 333,
    CtrlTagIn = 551,
    CtrlTagOut = 552,
    CtrlUnknown = 777
};

// The type id of a lower-cased controller name; CtrlUnknown for any other.
int controllerTypeId(const char* lowerName);
// The lowest character version that accepts the type; 0 for every version.
unsigned controllerGate(int type);
// The lower-cased controller names the parser knows: index 0 up to the first null.
const char* controllerName(int index);

// Reads the current [State] section's type and parameters into the state.
bool parseStateController(MExecContextInfo* info, MTextFile* file, MState& state);

// The transparency mode of a value with the alphas it gives: 0 none, 1 add, 2 sub, -1
// default, -2 invalid.
int parseTransparency(const char* value, int& sourceAlpha, int& destAlpha);

// The flag number and group (0 game-wide, 1 player) of an AssertSpecial flag name.
bool parseAssertSpecialFlag(const char* text, int& number, int& group);

// Releases the compiled parameters inside a controller's record (not the record itself).
void destroyControllerRecord(int type, void* record);

} // namespace Engine
