#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;

// A palette effect: of PalFX, FightPalFX, BGPalFX, AllPalFX and inside HitDef.
struct MPalFXController
{
    MInstructionScope time;
    MInstructionScope color;
    MInstructionScope add[3];
    MInstructionScope mul[3];
    MInstructionScope sinAdd[3];
    MInstructionScope invertAll;
    MInstructionScope sinAddPeriod;
};

// A screen shake: of EnvShake and, with a key prefix, inside HitDef.
struct MEnvShakeController
{
    MInstructionScope time;
    MInstructionScope dir;
    MInstructionScope freq;
    MInstructionScope ampl;
    MInstructionScope phase;
    bool phaseNotGiven;
};

// Pause, and the first part of SuperPause.
struct MPauseController
{
    MInstructionScope time;
    MInstructionScope moveTime;
    MInstructionScope endCmdBufTime;
    MInstructionScope pauseBG;
};

struct MSuperPauseController
{
    MPauseController pause;
    bool animOwnFile;
    MInstructionScope anim;
    MInstructionScope pos[2];
    MInstructionScope darken;
    MInstructionScope p2DefMul;
    MInstructionScope powerAdd;
    MInstructionScope unhittable;
    bool soundCommonFile;
    MInstructionScope sound[2];
};

// An after-image: of AfterImage and, with a key prefix, of a Projectile.
struct MAfterImageController
{
    MInstructionScope time;
    MInstructionScope length;
    MInstructionScope timeGap;
    MInstructionScope frameGap;
    MInstructionScope palColor;
    MInstructionScope palInvertAll;
    MInstructionScope palBright[3];
    MInstructionScope palContrast[3];
    MInstructionScope palPostBright[3];
    MInstructionScope palAdd[3];
    MInstructionScope palMul[3];
    int transMode;
    MInstructionScope alpha[2];
};

// Read from the current section; the keys take "palfx." for a HitDef.
bool parsePalFX(MExecContextInfo* info, MTextFile* file, MPalFXController* record, bool hitDefPrefix);
void destroyPalFX(MPalFXController* record);
// The prefix is joined to each key name.
bool parseEnvShake(MExecContextInfo* info, MTextFile* file, MEnvShakeController* record, const char* prefix);
void destroyEnvShake(MEnvShakeController* record);
// time is the default of the "time" key.
bool parsePause(MExecContextInfo* info, MTextFile* file, MPauseController* record, int time);
void destroyPause(MPauseController* record);
bool parseAfterImage(MExecContextInfo* info, MTextFile* file, MAfterImageController* record, const char* prefix);
void destroyAfterImage(MAfterImageController* record);
bool parseSuperPause(MExecContextInfo* info, MTextFile* file, MSuperPauseController* record);
void destroySuperPause(MSuperPauseController* record);

} // namespace Engine
