#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;

// The parameters of Explod and of ModifyExplod. The modify form marks every field that
// only a given key may change as not given: the int -2147483648 or the all-ones float.
struct MExplodController
{
    // "space": auto, stage, screen.
    enum Space : int { SpaceAuto = -1, SpaceStage = 0, SpaceScreen = 1 };

    MInstructionScope id;
    MInstructionScope anim;
    bool animCommon;
    MInstructionScope pos[3];
    MInstructionScope vel[3];
    MInstructionScope accel[3];
    MInstructionScope random[3];
    MInstructionScope superMove;
    MInstructionScope superMoveTime;
    MInstructionScope pauseMoveTime;
    MInstructionScope removeTime;
    MInstructionScope scale[2];
    MInstructionScope angle;
    MInstructionScope yAngle;
    MInstructionScope xAngle;
    int space;
    int posType;
    MInstructionScope bindId;
    MInstructionScope bindTime;
    MInstructionScope sprPriority;
    MInstructionScope onTop;
    MInstructionScope layer;
    MInstructionScope facing;
    MInstructionScope vFacing;
    MInstructionScope shadow[3];
    MInstructionScope ownPal;
    MInstructionScope remapPal[2];
    MInstructionScope removeOnGetHit;
    MInstructionScope ignoreHitPause;
    int transMode;
    MInstructionScope alpha[2];
    // The ModifyExplod form.
    bool modify;

    // The defaults of the new-explod form, or of the modify form; info gives the explod
    // version.
    MExplodController(const MExecContextInfo* info, bool modify);
    void destroy();
};

// Reads the current section in the record's form; false on the first failure.
bool parseExplod(MExecContextInfo* info, MTextFile* file, MExplodController* record);

} // namespace Engine
