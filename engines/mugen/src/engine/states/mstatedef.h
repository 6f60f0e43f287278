#pragma once

#include "engine/states/mstate.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;

// One compiled statedef with its controllers in file (and execution) order.
struct MStateDef
{
    enum : int { TypeStand = 1, TypeCrouch = 2, TypeAir = 3, TypeLying = 4, Unchanged = -1 };
    MGroupedMap<MState>* states;
    int type;
    int moveType;
    int physics;
    MInstructionScope juggle;
    MInstructionScope faceP2;
    MInstructionScope hitDefPersist;
    MInstructionScope hitCountPersist;
    MInstructionScope moveHitPersist;
    bool sprPriorityGiven;
    MInstructionScope sprPriority;
    MInstructionScope velSetX;
    MInstructionScope velSetY;
    MInstructionScope ctrl;
    MInstructionScope anim;
    MInstructionScope powerAdd;
    MLineInfo* lineInfo;

    void clear();
    void destroy();
};

using MStateDefMap = MGroupedMap<MStateDef>;

// Compiles every statedef of a loaded state file into the map, keyed (number, 0); the first
// definition of a number wins, also across files. False when a statedef fails (those
// before it stay). The character data's parseStateDefs forwards here.
bool parseStateDefs(MExecContextInfo* info, MStateDefMap* map, MTextFile* file, const char* fileName);

} // namespace Engine
