#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;

// The parameters of Helper. The size keys left out hold the not-given markers, so the new
// helper keeps its character's constant for them.
struct MHelperController
{
    enum HelperType : int { Normal = 0, Player = 1, Projectile = 2 };
    static constexpr int NameSize = 48;

    char name[NameSize];
    MInstructionScope id;
    int helperType;
    MInstructionScope pos[3];
    int posType;
    MInstructionScope facing;
    MInstructionScope stateNo;
    MInstructionScope keyCtrl;
    MInstructionScope ownPal;
    MInstructionScope remapPal[2];
    MInstructionScope superMoveTime;
    MInstructionScope pauseMoveTime;
    MInstructionScope xScale;
    MInstructionScope yScale;
    MInstructionScope groundBack;
    MInstructionScope groundFront;
    MInstructionScope airBack;
    MInstructionScope airFront;
    MInstructionScope height;
    MInstructionScope projDoScale;
    MInstructionScope headPos[2];
    MInstructionScope midPos[2];
    MInstructionScope shadowOffset;

    MHelperController();
    void destroy();
};

// Reads the current section; false after "Error parsing Helper\n".
bool parseHelper(MExecContextInfo* info, MTextFile* file, MHelperController* record);

} // namespace Engine
