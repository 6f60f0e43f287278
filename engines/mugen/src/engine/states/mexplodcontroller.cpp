/*
 * Builds the parameter record for creating or modifying an explod from one section of a text file.
 * The constructor fills in defaults or not-given markers, parseExplod overlays the keys it finds,
 * and destroy releases the expression scopes. The explod version, taken from the context or 0
 * without one, selects defaults, the number of axes and whether the space key is read.
 * Construction must come first, because absent keys rely on the values it leaves behind.
 */
#include "mexplodcontroller.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/parametervalues.h"
#include "engine/states/statecontroller.h"
#include "engine/states/triggertables.h"
#include "engine/support/mstring.h"

#include <cctype>
#include <climits>

namespace Engine {

namespace {

unsigned explodVersionOf(const MExecContextInfo* info)
{
    return info ? info->explodVersion() : 0;
}

void setInts(std::initializer_list<MInstructionScope*> scopes, int value)
{
    for (MInstructionScope* scope : scopes)
        scope->setInt(value);
}

void setFloats(std::initializer_list<MInstructionScope*> scopes, float value)
{
    for (MInstructionScope* scope : scopes)
        scope->setFloat(value);
}

void setUnsetFloats(std::initializer_list<MInstructionScope*> scopes)
{
    for (MInstructionScope* scope : scopes)
        scope->setUnsetFloat();
}

// "anim" with its optional F (common file) prefix.
bool readAnim(MExecContextInfo* info, MTextFile* file, MExplodController& e)
{
    const char* value = file->parameterValue("anim");
    if (!value)
        return true;
    // The prefix is removed before parsing: "F120" sets animCommon and reads 120. Either letter
    // case works, and a missing key counts as success with the default kept.
    if (std::toupper(static_cast<unsigned char>(*value)) == 'F') {
        e.animCommon = true;
        ++value;
    }
    MInstructionScope* scopes[] = {&e.anim};
    int read = 0;
    return readParameterValues(info, value, "i", scopes, read, false);
}

void readSpace(MTextFile* file, MExplodController& e)
{
    const char* value = file->parameterValue("space");
    if (!value)
        return;
    // An unknown word is not an error; the space keeps the value the constructor gave it.
    if (strcmp_ci(value, "screen"))
        e.space = MExplodController::SpaceScreen;
    else if (strcmp_ci(value, "stage"))
        e.space = MExplodController::SpaceStage;
    else if (strcmp_ci(value, "auto"))
        e.space = MExplodController::SpaceAuto;
}

// "trans", then "alpha" when the mode is a transparency name.
bool readTransparency(MExecContextInfo* info, MTextFile* file, MExplodController& e)
{
    const char* trans = file->parameterValue("trans");
    if (!trans)
        return true;
    int source = 0;
    int dest = 0;
    e.transMode = parseTransparency(trans, source, dest);
    // This mode takes no alpha values, so the scopes keep their defaults and the "alpha" key is
    // not read.
    if (e.transMode == -2)
        return true;
    // The scopes already hold the constructor's zeros, so they are released before taking the
    // values that come with the mode. Those values in turn serve as defaults for the "alpha" key.
    e.alpha[0].destroy();
    e.alpha[1].destroy();
    e.alpha[0].setInt(source);
    e.alpha[1].setInt(dest);
    MInstructionScope* alpha[] = {&e.alpha[0], &e.alpha[1]};
    return readKeyValues(info, file, "", "alpha", "ii", alpha, 1);
}

} // namespace

// Sets the values common to both forms first, then either marks the remaining fields as not given
// or fills in real defaults. The record is usable only after one of the two branches has run.
MExplodController::MExplodController(const MExecContextInfo* info, bool modify)
{
    const unsigned version = explodVersionOf(info);
    this->modify = modify;
    id.setInt(modify ? -1 : 0);
    anim.setInt(0);
    animCommon = false;
    setFloats({&pos[0], &pos[1], &pos[2], &vel[0], &vel[1], &vel[2], &accel[0], &accel[1], &accel[2]}, 0.0f);
    setInts({&random[0], &random[1], &random[2]}, 0);
    facing.setInt(1);
    vFacing.setInt(1);
    // In the modify form the first shadow and palette components carry the not-given marker, so
    // the later ones can be plain zero in both forms.
    setInts({&shadow[1], &shadow[2], &remapPal[1], &alpha[0], &alpha[1]}, 0);
    // The layer starts as not given even for a new explod.
    layer.setInt(INT_MIN);
    if (modify) {
        setInts({&superMove, &superMoveTime, &pauseMoveTime, &removeTime, &bindId, &bindTime, &sprPriority, &onTop,
                 &shadow[0], &ownPal, &remapPal[0], &removeOnGetHit, &ignoreHitPause},
                INT_MIN);
        // Ordinary numbers are valid scales and angles, so floats use an all-ones pattern, which
        // is a NaN and can't be mistaken for one.
        setUnsetFloats({&scale[0], &scale[1], &angle, &yAngle, &xAngle});
        space = INT_MIN;
        posType = INT_MIN;
        transMode = INT_MIN;
        return;
    }
    setInts({&superMove, &superMoveTime, &pauseMoveTime, &sprPriority, &onTop, &shadow[0], &ownPal,
             &removeOnGetHit},
            0);
    removeTime.setInt(-2);
    setFloats({&scale[0], &scale[1]}, 1.0f);
    setFloats({&angle, &yAngle, &xAngle}, 0.0f);
    space = SpaceAuto;
    // The position type and the bind id below depend on an exact version match; versions on either
    // side of it share the other defaults.
    posType = version == Version11 ? PosTypeNone : PosTypeP1;
    bindId.setInt(version == Version11 ? -2 : -3);
    bindTime.setInt(1);
    remapPal[0].setInt(-1);
    ignoreHitPause.setInt(1);
    transMode = -1;
}

// Lists every scope member of the record, so a scope added to the struct must be added here too.
// The plain int and bool members need no release.
void MExplodController::destroy()
{
    for (MInstructionScope* scope :
         {&id, &anim, &pos[0], &pos[1], &pos[2], &vel[0], &vel[1], &vel[2], &accel[0], &accel[1], &accel[2], &random[0],
          &random[1], &random[2], &superMove, &superMoveTime, &pauseMoveTime, &removeTime, &scale[0], &scale[1], &angle,
          &yAngle, &xAngle, &bindId, &bindTime, &sprPriority, &onTop, &layer, &facing, &vFacing, &shadow[0],
          &shadow[1], &shadow[2], &ownPal, &remapPal[0], &remapPal[1], &removeOnGetHit, &ignoreHitPause, &alpha[0],
          &alpha[1]})
        scope->destroy();
}

// Reads the keys in stages because later defaults depend on earlier keys. A failure returns at
// once and leaves the record partly filled, with its scopes still to be destroyed.
bool parseExplod(MExecContextInfo* info, MTextFile* file, MExplodController* record)
{
    MExplodController& e = *record;
    const unsigned version = explodVersionOf(info);
    // Versions above Version11 read three axes for position, velocity, acceleration and random;
    // the others read two and leave the third at its default 0.
    const char* axes = version > Version11 ? "fff" : "ff";
    const char* intAxes = version > Version11 ? "iii" : "ii";
    MInstructionScope* id[] = {&e.id};
    if (!readKeyValues(info, file, "", "id", "i", id, 1) || !readAnim(info, file, e))
        return false;
    // When a section has both spellings, the short one wins and the long one is not read.
    const char* velocityKey = file->parameterValue("vel") ? "vel" : "velocity";
    const MParameterKey motion[] = {{"pos", axes, {&e.pos[0], &e.pos[1], &e.pos[2]}},
                                    {velocityKey, axes, {&e.vel[0], &e.vel[1], &e.vel[2]}},
                                    {"accel", axes, {&e.accel[0], &e.accel[1], &e.accel[2]}},
                                    {"scale", "ff", {&e.scale[0], &e.scale[1]}},
                                    {"random", intAxes, {&e.random[0], &e.random[1], &e.random[2]}},
                                    {"supermove", "i", {&e.superMove}},
                                    {"supermovetime", "i", {&e.superMoveTime}},
                                    {"pausemovetime", "i", {&e.pauseMoveTime}},
                                    {"removetime", "i", {&e.removeTime}},
                                    {"angle", "f", {&e.angle}},
                                    {"xangle", "f", {&e.xAngle}},
                                    {"yangle", "f", {&e.yAngle}},
                                    {"bindid", "i", {&e.bindId}},
                                    {"bindtime", "i", {&e.bindTime}},
                                    {"sprpriority", "i", {&e.sprPriority}},
                                    {"ontop", "i", {&e.onTop}},
                                    {"layer", "i", {&e.layer}},
                                    {"facing", "i", {&e.facing}},
                                    {"vfacing", "i", {&e.vFacing}},
                                    {"shadow", "iii", {&e.shadow[0], &e.shadow[1], &e.shadow[2]}}};
    if (!readParameterKeys(info, file, "", motion))
        return false;
    // The default follows the animation's source, so it has to come after readAnim and before the
    // "ownpal" key is read. The modify form keeps its not-given marker instead.
    if (!e.modify && !file->parameterValue("ownpal"))
        e.ownPal.setInt(e.animCommon ? 1 : 0);
    const MParameterKey drawing[] = {{"ownpal", "i", {&e.ownPal}},
                                     {"remappal", "ii", {&e.remapPal[0], &e.remapPal[1]}},
                                     {"removeongethit", "i", {&e.removeOnGetHit}},
                                     {"ignorehitpause", "i", {&e.ignoreHitPause}}};
    if (!readParameterKeys(info, file, "", drawing))
        return false;
    if (version >= Version11)
        readSpace(file, e);
    // An unrecognised position type fails the whole section, unlike an unknown space. Without the
    // key, the constructor's choice stands.
    if (const char* posType = file->parameterValue("postype")) {
        e.posType = parsePositionType(posType);
        if (e.posType == PosTypeInvalid)
            return false;
    }
    return readTransparency(info, file, e);
}

} // namespace Engine
