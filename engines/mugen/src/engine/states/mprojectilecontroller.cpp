/*
 * Builds, fills and releases the parameter record of a projectile controller. The constructor
 * gives each parameter a default, so the parse only has to replace what the section supplies.
 * parseProjectile then reads the projectile's own keys, the HitDef keys into hit and the optional
 * after-image, in that order, and stops at the first part that fails. The after-image search moves
 * forward through the section, so it has to come last. Whether the parse succeeds or fails, the
 * record owns what was read into it until destroy() is called.
 */
#include "mprojectilecontroller.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/parametervalues.h"
#include "engine/states/triggertables.h"
#include "engine/support/mmemory.h"

#include <new>

namespace Engine {

namespace {

// The destination becomes a copy of the source before its own key is read.
bool readDerived(MExecContextInfo* info, MTextFile* file, const char* name, MInstructionScope& destination,
                 const MInstructionScope& source)
{
    // The clone overwrites the destination without releasing it, so the default or earlier value
    // has to be destroyed first.
    destination.destroy();
    cloneInstructionScope(destination, source);
    MInstructionScope* scopes[] = {&destination};
    return readKeyValues(info, file, "", name, "i", scopes, 1);
}

// Fills the parameters that belong to the projectile itself. A false return can leave the record
// partly filled, with the remaining parameters still at their constructor defaults.
bool readOwnKeys(MExecContextInfo* info, MTextFile* file, MProjectileController& p)
{
    // Only characters above Version11 give a third axis. Without an info, or at Version11 and
    // below, two values are read and the third axis keeps its default, for example 0 for velocity
    // and 1 for velmul.
    const bool threeAxes = info && info->version > Version11;
    const char* axes = threeAxes ? "fff" : "ff";
    // Each row ties a key to its value types and the scopes that receive them. The number of type
    // letters has to match the axes in use, which is why the rows with three destinations choose
    // their format by version.
    const MParameterKey keys[] = {{"projid", "i", {&p.projId}},
                                  {"projanim", "i", {&p.projAnim}},
                                  {"projhitanim", "i", {&p.projHitAnim}},
                                  {"projsprpriority", "i", {&p.projSprPriority}},
                                  {"projedgebound", "i", {&p.projEdgeBound}},
                                  {"projstagebound", "i", {&p.projStageBound}},
                                  {"pausemovetime", "i", {&p.pauseMoveTime}},
                                  {"supermovetime", "i", {&p.superMoveTime}},
                                  {"ownpal", "i", {&p.ownPal}},
                                  {"offset", threeAxes ? "iii" : "ii", {&p.offset[0], &p.offset[1], &p.offset[2]}},
                                  {"projheightbound", "ii", {&p.projHeightBound[0], &p.projHeightBound[1]}},
                                  {"projzbound", "ii", {&p.projZBound[1], &p.projZBound[0]}},
                                  {"velocity", axes, {&p.velocity[0], &p.velocity[1], &p.velocity[2]}},
                                  {"remvelocity", axes, {&p.remVelocity[0], &p.remVelocity[1], &p.remVelocity[2]}},
                                  {"velmul", axes, {&p.velMul[0], &p.velMul[1], &p.velMul[2]}},
                                  {"accel", axes, {&p.accel[0], &p.accel[1], &p.accel[2]}},
                                  {"projscale", "ff", {&p.projScale[0], &p.projScale[1]}},
                                  {"projhits", "i", {&p.projHits}},
                                  {"projpriority", "i", {&p.projPriority}},
                                  {"projremove", "i", {&p.projRemove}},
                                  {"projremovetime", "i", {&p.projRemoveTime}},
                                  {"projmisstime", "i", {&p.projMissTime}},
                                  {"remappal", "ii", {&p.remapPal[0], &p.remapPal[1]}}};
    if (!readParameterKeys(info, file, "", keys))
        return false;
    // The position type is a keyword and not an expression, so it is stored as a plain int outside
    // the table. A missing key leaves PosTypeP1, and an unknown keyword fails the controller.
    if (const char* posType = file->parameterValue("postype")) {
        p.posType = parsePositionType(posType);
        if (p.posType == PosTypeInvalid)
            return false;
    }
    // The order matters because each animation falls back on the one before it. With projhitanim 5
    // and neither other key, both become 5; with projremanim 7 as well, projcancelanim falls back
    // on 7. Reading projcancelanim first would copy the constructor's -1.
    if (!readDerived(info, file, "projremanim", p.projRemAnim, p.projHitAnim)
        || !readDerived(info, file, "projcancelanim", p.projCancelAnim, p.projRemAnim))
        return false;
    // A shadow that does not read keeps what it read.
    MInstructionScope* shadow[] = {&p.projShadow[0], &p.projShadow[1], &p.projShadow[2]};
    readKeyValues(info, file, "", "projshadow", "iii", shadow, 1);
    return true;
}

// The after-image is looked for after the last HitDef key found.
bool readAfterImage(MExecContextInfo* info, MTextFile* file, MProjectileController& p)
{
    if (!file->nextParameterValue("afterimage.time"))
        return true;
    // The record takes the allocation before it is parsed, so destroy() also releases an
    // after-image whose parse failed.
    p.afterImage = static_cast<MAfterImageController*>(MMemory::allocArray(1, sizeof(MAfterImageController)));
    return p.afterImage && parseAfterImage(info, file, p.afterImage, "afterimage.");
}

} // namespace

MProjectileController::MProjectileController(const MExecContextInfo* info)
{
    // Distances are written for a 320-wide space. A coordinate width of 640 gives scale 2, so 40
    // becomes 80 and -240 becomes -480. The cast drops fractions towards zero: at width 426 the 40
    // becomes 53.
    const double scale = (info ? info->coordinateWidth : 320.0) / 320.0;
    const auto scaled = [scale](int v) { return int(v * scale); };
    // These start at int 0; the setters below give the other parameters their own starting values.
    for (MInstructionScope* scope : {&projId, &offset[0], &offset[1], &offset[2], &projMissTime, &projAnim,
                                     &projShadow[0], &projShadow[1], &projShadow[2], &superMoveTime, &pauseMoveTime,
                                     &ownPal, &remapPal[0], &remapPal[1]})
        scope->setInt(0);
    posType = PosTypeP1;
    projRemove.setInt(1);
    projRemoveTime.setInt(-1);
    projEdgeBound.setInt(scaled(40));
    projStageBound.setInt(scaled(40));
    projHeightBound[0].setInt(scaled(-240));
    projHeightBound[1].setInt(scaled(1));
    projZBound[0].setInt(scaled(-240));
    projZBound[1].setInt(scaled(240));
    projHits.setInt(1);
    projPriority.setInt(1);
    projHitAnim.setInt(-1);
    projRemAnim.setInt(-1);
    projCancelAnim.setInt(-1);
    projSprPriority.setInt(3);
    for (int axis = 0; axis < 3; ++axis) {
        velocity[axis].setFloat(0.0f);
        velMul[axis].setFloat(1.0f);
        remVelocity[axis].setFloat(0.0f);
        accel[axis].setFloat(0.0f);
    }
    projScale[0].setFloat(1.0f);
    projScale[1].setFloat(1.0f);
    hit.clear(info);
    afterImage = nullptr;
}

// Releases what the record holds but not the record's own memory, which MState::destroy frees
// afterwards. A scope added to the struct has to be added here too.
void MProjectileController::destroy()
{
    for (MInstructionScope* scope :
         {&projId, &projRemove, &projRemoveTime, &projMissTime, &projEdgeBound, &projStageBound, &projHeightBound[0],
          &projHeightBound[1], &projZBound[0], &projZBound[1], &projHits, &projPriority, &projAnim, &projHitAnim,
          &projRemAnim, &projCancelAnim, &projShadow[0], &projShadow[1], &projShadow[2], &projSprPriority,
          &projScale[0], &projScale[1], &superMoveTime, &pauseMoveTime, &ownPal, &remapPal[0], &remapPal[1]})
        scope->destroy();
    for (int axis = 0; axis < 3; ++axis) {
        for (MInstructionScope* scope : {&offset[axis], &velocity[axis], &velMul[axis], &remVelocity[axis], &accel[axis]})
            scope->destroy();
    }
    destroyHitDef(&hit);
    if (afterImage) {
        // The contents go before the block that holds them, and the pointer is cleared so that it
        // no longer names freed memory.
        destroyAfterImage(afterImage);
        MMemory::free(afterImage);
        afterImage = nullptr;
    }
}

// The record must already be constructed. On failure nothing is released here; the caller destroys
// the record.
bool parseProjectile(MExecContextInfo* info, MTextFile* file, MProjectileController* record)
{
    bool ok = readOwnKeys(info, file, *record);
    if (ok && !parseHitDef(info, file, &record->hit)) {
        stateError("Error parsing Hitdef of projectile\n");
        ok = false;
    }
    if (ok && !readAfterImage(info, file, *record)) {
        stateError("Error parsing Afterimage of projectile\n");
        ok = false;
    }
    // This general message follows the specific one. stateError keeps only the first message as
    // the fault, so the specific cause is what gets reported.
    if (!ok)
        stateError("Error parsing Projectile\n");
    return ok;
}

} // namespace Engine
