#pragma once

#include "engine/states/mhitdefcontroller.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;

// The parameters of Projectile: its own keys, the HitDef keys of the same section and an
// optional after-image. Bounds given in the 320-wide defaults are scaled to the character's
// coordinate width.
struct MProjectileController
{
    MInstructionScope projId;
    MInstructionScope offset[3];
    int posType;
    MInstructionScope projRemove;
    MInstructionScope projRemoveTime;
    MInstructionScope projMissTime;
    MInstructionScope projEdgeBound;
    MInstructionScope projStageBound;
    // Low, high.
    MInstructionScope projHeightBound[2];
    // Near, far.
    MInstructionScope projZBound[2];
    MInstructionScope projHits;
    MInstructionScope projPriority;
    MInstructionScope projAnim;
    MInstructionScope projHitAnim;
    MInstructionScope projRemAnim;
    MInstructionScope projCancelAnim;
    MInstructionScope projShadow[3];
    MInstructionScope projSprPriority;
    MInstructionScope velocity[3];
    MInstructionScope velMul[3];
    MInstructionScope remVelocity[3];
    MInstructionScope accel[3];
    MInstructionScope projScale[2];
    MInstructionScope superMoveTime;
    MInstructionScope pauseMoveTime;
    MInstructionScope ownPal;
    MInstructionScope remapPal[2];
    MHitDefController hit;
    // Owned; null without "afterimage.time".
    MAfterImageController* afterImage;

    explicit MProjectileController(const MExecContextInfo* info);
    void destroy();
};

// Reads the current section; false after "Error parsing Projectile\n".
bool parseProjectile(MExecContextInfo* info, MTextFile* file, MProjectileController* record);

} // namespace Engine
