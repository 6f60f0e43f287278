/*
 * Reads the parameters of a Helper from the current text section into a record whose constructor
 * has already put a start value in each field. parseHelper takes the two plain choices first, then
 * the name, then the long table of keys held as instruction scopes, and stops at the first
 * failure. A plain choice or name that is absent leaves the constructor's value in place. The
 * record has no destructor, so whoever holds it has to call destroy() to release the scopes.
 */
#include "mhelpercontroller.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/parametervalues.h"
#include "engine/states/triggertables.h"
#include "engine/support/mstring.h"

#include <climits>
#include <cstdio>

namespace Engine {

namespace {

bool readHelperType(MTextFile* file, int& type)
{
    const char* value = file->parameterValue("helpertype");
    if (!value)
        return true;
    // Case is ignored, and the comparisons are tested as true on a match. Only the first four
    // letters count for the last choice, so "proj" and "projectile" both give Projectile.
    if (strcmp_ci(value, "normal"))
        type = MHelperController::Normal;
    else if (strcmp_ci(value, "player"))
        type = MHelperController::Player;
    else if (strncmp_ci(value, "proj", 4))
        type = MHelperController::Projectile;
    else {
        stateError("Illegal helper type: %s\n", value);
        return false;
    }
    return true;
}

bool readPosType(MTextFile* file, int& posType)
{
    const char* value = file->parameterValue("postype");
    if (!value)
        return true;
    // posType is overwritten even when the text is not recognised; parseHelper then rejects the
    // whole record.
    posType = parsePositionType(value);
    return posType != PosTypeInvalid;
}

// A name written without its quotes is taken as written: characters the engine runs do so.
void readName(MTextFile* file, char* name)
{
    const char* value = file->parameterValue("name");
    // Without the key the name stays the empty string set by the constructor. An unquoted name is
    // cut to 47 characters, which leaves room for the terminator.
    if (value && !file->parameterValueAsQuotedString("name", name, MHelperController::NameSize, false))
        std::snprintf(name, MHelperController::NameSize, "%s", value);
}

bool readValues(MExecContextInfo* info, MTextFile* file, MHelperController& h)
{
    // Only a version above Version11 gives pos a third value. For older ones, or without an info,
    // the type string stops after x and y, so pos[2] keeps its 0.
    const bool threeAxes = info && info->version > Version11;
    const MParameterKey keys[] = {{"id", "i", {&h.id}},
                                  {"pos", threeAxes ? "fff" : "ff", {&h.pos[0], &h.pos[1], &h.pos[2]}},
                                  {"facing", "i", {&h.facing}},
                                  {"stateno", "i", {&h.stateNo}},
                                  {"keyctrl", "i", {&h.keyCtrl}},
                                  {"ownpal", "i", {&h.ownPal}},
                                  {"remappal", "ii", {&h.remapPal[0], &h.remapPal[1]}},
                                  {"pausemovetime", "i", {&h.pauseMoveTime}},
                                  {"supermovetime", "i", {&h.superMoveTime}},
                                  {"size.xscale", "f", {&h.xScale}},
                                  {"size.yscale", "f", {&h.yScale}},
                                  {"size.ground.back", "i", {&h.groundBack}},
                                  {"size.ground.front", "i", {&h.groundFront}},
                                  {"size.air.back", "i", {&h.airBack}},
                                  {"size.air.front", "i", {&h.airFront}},
                                  {"size.height", "i", {&h.height}},
                                  {"size.proj.doscale", "i", {&h.projDoScale}},
                                  {"size.head.pos", "ii", {&h.headPos[0], &h.headPos[1]}},
                                  {"size.mid.pos", "ii", {&h.midPos[0], &h.midPos[1]}},
                                  {"size.shadowoffset", "i", {&h.shadowOffset}}};
    return readParameterKeys(info, file, "", keys);
}

} // namespace

MHelperController::MHelperController()
{
    name[0] = 0;
    id.setInt(0);
    helperType = Normal;
    for (MInstructionScope& axis : pos)
        axis.setFloat(0.0f);
    posType = PosTypeP1;
    facing.setInt(1);
    for (MInstructionScope* scope : {&stateNo, &keyCtrl, &ownPal, &superMoveTime, &pauseMoveTime})
        scope->setInt(0);
    remapPal[0].setInt(-1);
    remapPal[1].setInt(0);
    xScale.setUnsetFloat();
    yScale.setUnsetFloat();
    // INT_MIN marks an int size key as not given, because 0 and small negative numbers are values
    // that a helper could really ask for. The two scales use the unset float for the same purpose.
    for (MInstructionScope* scope : {&groundBack, &groundFront, &airBack, &airFront, &height, &projDoScale, &headPos[0],
                                     &headPos[1], &midPos[0], &midPos[1], &shadowOffset})
        scope->setInt(INT_MIN);
}

// Each scope is listed by hand, array elements included. A scope field added to the record needs a
// place in this list as well as a start value in the constructor.
void MHelperController::destroy()
{
    for (MInstructionScope* scope :
         {&id, &pos[0], &pos[1], &pos[2], &facing, &stateNo, &keyCtrl, &ownPal, &remapPal[0], &remapPal[1],
          &superMoveTime, &pauseMoveTime, &xScale, &yScale, &groundBack, &groundFront, &airBack, &airFront, &height,
          &projDoScale, &headPos[0], &headPos[1], &midPos[0], &midPos[1], &shadowOffset})
        scope->destroy();
}

bool parseHelper(MExecContextInfo* info, MTextFile* file, MHelperController* record)
{
    // A failure part way leaves the fields read so far in place, so a rejected record still has to
    // be destroyed. An illegal helper type logs its own message and then the general one below.
    if (readHelperType(file, record->helperType) && readPosType(file, record->posType)) {
        readName(file, record->name);
        if (readValues(info, file, *record))
            return true;
    }
    stateError("Error parsing Helper\n");
    return false;
}

} // namespace Engine
