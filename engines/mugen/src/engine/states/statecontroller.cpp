/*
 * Turns one controller section into a filled MState: a type id, values in the slots state.p and,
 * for the larger controllers, a record in state.record. A table ties the controller names to an
 * id, a version gate, default values, simple keys and an optional reader function.
 * parseStateController finds the row, checks the gate, applies the defaults, reads the simple keys
 * and runs the reader last, so a later step replaces what an earlier one stored. Records are
 * attached to the state before their contents are parsed, which leaves a half-read one where
 * destroyControllerRecord can release what it owns. The name and gate queries walk the same table.
 */
#include "statecontroller.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/controllerrecords.h"
#include "engine/states/effectrecords.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/hitattributes.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mexplodcontroller.h"
#include "engine/states/mhelpercontroller.h"
#include "engine/states/mhitdefcontroller.h"
#include "engine/states/mmodifybgcontroller.h"
#include "engine/states/mprojectilecontroller.h"
#include "engine/states/mstate.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/parametervalues.h"
#include "engine/states/triggertables.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mmemory.h"
#include "engine/support/mstring.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {

namespace {

// One key of a controller: its value types ('i', 'f', 'n', one letter per value) into slots.
struct Param
{
    // A null key marks an unused entry of the params array, which parseStateController skips.
    const char* key;
    const char* types;
    // Indexes into state.p, one for each letter of types; the array and the scope list in
    // readParam hold three, so types may not be longer than that.
    signed char targets[3];
    // The slot that receives the const 1 when the key is given, or -1.
    signed char givenSlot;
    // An absent key then fails the whole controller; otherwise the slots keep their defaults.
    bool required;
    // Another key read when the first is absent.
    const char* alternative;
};

// A slot's value before the keys are read: 'i' an int, 'f' a float, 'u' the unset float.
struct Default
{
    // Entries a row leaves out are zero-filled, so their slot reads 0; the zero kind is what keeps
    // applyDefaults from touching p[0] for them.
    signed char slot;
    char kind;
    float value;
};

using SpecialReader = bool (*)(MExecContextInfo*, MTextFile*, MState&);

// One table row, covering a controller or several names that read the same keys. Array entries
// left out are zero or null, and the loops over them depend on that.
struct ControllerSpec
{
    // The id of the first name; sharedNameId derives the ids of the others from it and their
    // position.
    int id;
    // Lower case, as the lookup compares exactly with an already lowered name. A null ends the
    // list unless all seven places are used.
    const char* names[7];
    // The lowest character version that may use the controller; 0 skips the check.
    unsigned gate;
    Param params[5];
    Default defaults[4];
    // Runs after the defaults and simple keys, for input the params cannot describe; null when
    // they are enough.
    SpecialReader reader;
};

void skipSpace(const char*& p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
}

// Releases what the slot holds before storing the number, since it may own a compiled expression
// from an earlier key or default.
void setConst(MInstructionScope& scope, int value)
{
    scope.destroy();
    scope.setInt(value);
}

bool readParam(MExecContextInfo* info, MTextFile* file, MState& state, const Param& param)
{
    // The alternative name is tried when the key is absent, not when its value fails to compile:
    // afterimagetime takes "time" and falls back to "value".
    const char* value = file->parameterValue(param.key);
    if (!value && param.alternative)
        value = file->parameterValue(param.alternative);
    if (!value)
        return !param.required;
    MInstructionScope* scopes[3];
    const int count = int(std::strlen(param.types));
    for (int k = 0; k < count; ++k)
        scopes[k] = &state.p[param.targets[k]];
    int read = 0;
    if (!readParameterValues(info, value, param.types, scopes, read, false))
        return false;
    // Keeps a given value apart from a missing one: "x = 0" of posset puts 0 into p[3] and 1 into
    // p[0], while without x the flag slot is left alone.
    if (param.givenSlot >= 0)
        setConst(state.p[param.givenSlot], 1);
    return true;
}

// Variable assignment written as a line var(2) = 7 instead of the "value" key.
bool readVariableLine(MExecContextInfo* info, MTextFile* file, MState& state, bool allowSys)
{
    // Restarts the walk over the section's raw lines, because the keyed lookups before this share
    // the same reader.
    file->resetSectionParameter();
    while (const char* line = file->nextParameter()) {
        const char* p = line;
        bool sys = false;
        // strncmp_ci is true on a match, the reverse of the C library's strncmp.
        if (allowSys && strncmp_ci(p, "sys", 3)) {
            sys = true;
            p += 3;
        }
        const bool isFloat = strncmp_ci(p, "fvar", 4);
        if (!isFloat && !strncmp_ci(p, "var", 3))
            continue;
        // p[2] ends up coding the kind of variable. A sys prefix stores 2 and a float variable
        // adds 1, so sysvar gives 2 and sysfvar gives 3, while fvar adds its 1 to what the slot
        // held.
        if (sys)
            setConst(state.p[2], 2);
        // The sum is computed before setConst destroys the slot it was read from.
        if (isFloat)
            setConst(state.p[2], state.p[2].value.i + 1);
        p += isFloat ? 4 : 3;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != '(')
            return false;
        const char* stop = nullptr;
        MInstructionScope index = MInstructionScope::ofInt(-1);
        // Compiles from just behind the parenthesis and lets stop report where the expression
        // ended. For "var(2) = 7" the index is 2 and stop must be at ")".
        if (!parseExpressionScope(info, p + 1, index, &stop, ExpressionInt))
            return false;
        // Stored before the rest of the line is checked, so a later failure leaves the index owned
        // by the state and not by a local.
        state.p[1].destroy();
        state.p[1] = index;
        if (*stop != ')')
            return false;
        // Searching from stop, behind the index, keeps an equals sign inside the index expression
        // from being taken for the assignment.
        const char* equal = std::strchr(stop, '=');
        if (!equal)
            return false;
        MInstructionScope value = MInstructionScope::ofInt(-1);
        if (!parseExpressionScope(info, equal + 1, value, nullptr, isFloat ? ExpressionFloat : ExpressionInt))
            return false;
        state.p[0].destroy();
        state.p[0] = value;
        return true;
    }
    // No line of the section began with a variable name, so the controller has nothing to assign.
    return false;
}

// Fills p[1] with the variable index and p[0] with the value, from the keys "value" plus "v" or
// "fv", or from a var(...) line when "value" is absent. The line form accepts the sys prefix
// except for CtrlParentVarAdd. When both "v" and "fv" are given, "v" is used.
bool readVariableAssignment(MExecContextInfo* info, MTextFile* file, MState& state)
{
    const char* value = file->parameterValue("value");
    if (!value)
        return readVariableLine(info, file, state, state.type != CtrlParentVarAdd);
    const char* index = file->parameterValue("v");
    bool isFloat = false;
    if (!index) {
        index = file->parameterValue("fv");
        if (!index)
            return true;
        isFloat = true;
        // Marks a float variable, the same code that an fvar line produces from a zero slot.
        setConst(state.p[2], 1);
    }
    MInstructionScope* indexScope[] = {&state.p[1]};
    MInstructionScope* valueScope[] = {&state.p[0]};
    int read = 0;
    return readParameterValues(info, index, "i", indexScope, read, false)
        && readParameterValues(info, value, isFloat ? "f" : "i", valueScope, read, false);
}

// Leaves the index in p[1], the lower bound in p[0] and the upper bound in p[2]. The "v" key must
// be present; without "range" the upper bound is 1000 and p[0] stays as it was.
bool readVarRandom(MExecContextInfo* info, MTextFile* file, MState& state)
{
    setConst(state.p[2], 1000);
    MInstructionScope* index[] = {&state.p[1]};
    int read = 0;
    const char* v = file->parameterValue("v");
    if (!v || !readParameterValues(info, v, "i", index, read, false))
        return false;
    const char* range = file->parameterValue("range");
    if (!range)
        return true;
    // Read into locals first, because the number of values decides which slot the first one
    // belongs to.
    MInstructionScope low = MInstructionScope::ofInt(0);
    MInstructionScope high = MInstructionScope::ofInt(1000);
    MInstructionScope* bounds[] = {&low, &high};
    if (!readParameterValues(info, range, "ii", bounds, read, false)) {
        // Neither local has been handed to the state yet, so both are released here.
        low.destroy();
        high.destroy();
        return false;
    }
    state.p[0].destroy();
    state.p[2].destroy();
    // A single value is the upper bound: "range = 50" gives 0 and 50, while "range = 10, 50" gives
    // 10 and 50. The scopes are handed over by assignment, so low must not be destroyed
    // afterwards.
    state.p[0] = read == 2 ? low : MInstructionScope::ofInt(0);
    state.p[2] = read == 2 ? high : low;
    // With one value, high still holds its own scope and went to no slot.
    if (read != 2)
        high.destroy();
    return true;
}

// Puts the value into p[2], a float mark into p[3] and the index range into p[0] and p[1].
// "fvalue" is looked up when "value" is absent, so "value" wins if both are written. Having
// neither goes to criticalError instead of the plain false that the other readers return.
bool readVarRangeSet(MExecContextInfo* info, MTextFile* file, MState& state)
{
    const char* value = file->parameterValue("value");
    const char* fvalue = value ? nullptr : file->parameterValue("fvalue");
    if (!value && !fvalue) {
        stateError("VarRangeSet value not specified.\n");
        std::snprintf(g_lastError, sizeof g_lastError, "%s", "VarRangeSet value not specified.");
        criticalError();
    }
    MInstructionScope* slot[] = {&state.p[2]};
    int read = 0;
    if (!readParameterValues(info, value ? value : fvalue, value ? "i" : "f", slot, read, false))
        return false;
    if (fvalue)
        setConst(state.p[3], 1);
    // The default last index depends on the kind, 59 for int and 39 for float, and so cannot stand
    // in the table. It must be stored before "last" is read, or it would overwrite the given
    // index.
    setConst(state.p[1], value ? 59 : 39);
    const Param first{"first", "i", {0, 0, 0}, -1, false, nullptr};
    const Param last{"last", "i", {1, 0, 0}, -1, false, nullptr};
    return readParam(info, file, state, first) && readParam(info, file, state, last);
}

// A HitBy or NotHitBy list names postures and kinds; a part left empty names all of them.
int postureAndKindBits(int listed)
{
    const int postures = listed & AttrAllStates;
    const int kinds = listed & AttrAllKinds;
    // Both parts of the result are nonzero: a list with one posture and no kind becomes that
    // posture plus AttrAllKinds.
    return (postures ? postures : AttrAllStates) | (kinds ? kinds : AttrAllKinds);
}

// The mask of a NotHitBy list: what may still hit. An attack is refused when its posture and
// its kind are both listed; with every posture (or every kind) listed a mask says so, with some
// of each none does: the slot then holds the complement and p3 tells the executor so.
int notHitByMask(int listed, MState& state)
{
    const int bits = postureAndKindBits(listed);
    // With every posture listed the kinds alone decide, so just the listed kinds are cleared and
    // the posture bits stay set.
    if ((bits & AttrAllStates) == AttrAllStates)
        return ~(bits & AttrAllKinds);
    if ((bits & AttrAllKinds) == AttrAllKinds)
        return ~(bits & AttrAllStates);
    // ~bits has lost the listed postures and the listed kinds alike. It cannot express that an
    // attack with a listed posture but an unlisted kind may still hit, hence the mark beside it.
    setConst(state.p[3], 1);
    return ~bits;
}

// Stores the attribute mask in p[0]; "value2" is used when "value" is absent and leaves a 1 in
// p[2]. A missing list and one that parseHitDefAttr rejects share the code -1 and fail alike. The
// type set earlier by parseStateController chooses between the HitBy and NotHitBy forms.
bool readHitBy(MExecContextInfo*, MTextFile* file, MState& state)
{
    const char* value = file->parameterValue("value");
    if (!value) {
        value = file->parameterValue("value2");
        if (value)
            setConst(state.p[2], 1);
    }
    const int bits = value ? parseHitDefAttr(value, nullptr) : -1;
    if (bits == -1)
        return false;
    setConst(state.p[0], state.type == CtrlNotHitBy ? notHitByMask(bits, state) : postureAndKindBits(bits));
    return true;
}

// Reads the channel into p[0] and the pan into p[1]. "abspan" and "pan" share that slot, and a 1
// in p[2] records that it was "abspan", which wins when both are given.
bool readSndPan(MExecContextInfo* info, MTextFile* file, MState& state)
{
    if (!file->parameterValue("channel")) {
        stateError("Missing channel parameter\n");
        return false;
    }
    const Param channel{"channel", "i", {0, 0, 0}, -1, true, nullptr};
    const Param abspan{"abspan", "i", {1, 0, 0}, 2, false, nullptr};
    const Param pan{"pan", "i", {1, 0, 0}, -1, false, nullptr};
    if (!readParam(info, file, state, channel))
        return false;
    return file->parameterValue("abspan") ? readParam(info, file, state, abspan) : readParam(info, file, state, pan);
}

bool readStopSnd(MExecContextInfo* info, MTextFile* file, MState& state)
{
    // Tested ahead of readParam, which would fail on a missing required key without a message.
    if (!file->parameterValue("channel")) {
        stateError("Missing channel parameter\n");
        return false;
    }
    const Param channel{"channel", "i", {0, 0, 0}, -1, true, nullptr};
    return readParam(info, file, state, channel);
}

// Fills p[0] and p[1] from "edge" and p[2] and p[3] from "player". The "value" key is consulted
// when both of those are absent and then serves both pairs.
bool readWidth(MExecContextInfo* info, MTextFile* file, MState& state)
{
    const Param edge{"edge", "ii", {0, 1, 0}, -1, false, nullptr};
    const Param player{"player", "ii", {2, 3, 0}, -1, false, nullptr};
    if (file->parameterValue("edge") || file->parameterValue("player"))
        return readParam(info, file, state, edge) && readParam(info, file, state, player);
    const Param value{"value", "ii", {0, 1, 0}, -1, false, nullptr};
    if (!readParam(info, file, state, value))
        return false;
    // Clones and not plain assignments, because each slot is destroyed on its own and must own its
    // scope.
    cloneInstructionScope(state.p[2], state.p[0]);
    cloneInstructionScope(state.p[3], state.p[1]);
    return true;
}

bool readTrans(MExecContextInfo* info, MTextFile* file, MState& state)
{
    const char* value = file->parameterValue("trans");
    int source = 256;
    int dest = 0;
    // A missing key is passed as "", which the mode table contains, so -2 can come back only for
    // text that was really given and value is not null in the message below.
    const int mode = parseTransparency(value ? value : "", source, dest);
    if (mode == -2) {
        stateError("Invalid trans type: %s\n", value);
        return false;
    }
    setConst(state.p[0], mode);
    setConst(state.p[1], source);
    setConst(state.p[2], dest);
    // Read after the mode's own factors so that it overrides them: "add1" stores 256 and 128, and
    // "alpha = 200" then changes p[1] to 200 and leaves 128 in p[2].
    const Param alpha{"alpha", "ii", {1, 2, 0}, -1, false, nullptr};
    return readParam(info, file, state, alpha);
}

bool readBindToTarget(MExecContextInfo* info, MTextFile* file, MState& state)
{
    const char* pos = file->parameterValue("pos");
    if (!pos)
        return true;
    MInstructionScope* scopes[] = {&state.p[3], &state.p[4]};
    int read = 0;
    // The bind point follows the comma after the two values, which may hold commas of their own.
    const char* p = nullptr;
    // The return value is not needed, as the count tells whether both numbers compiled. p is
    // dereferenced only once read is 2, and by then the call has set it.
    readParameterValues(info, pos, "ff", scopes, read, true, &p);
    if (read != 2)
        return false;
    // For "pos = 5, -10, H" p stands at the second comma, and the H behind it stores 2 in p[1].
    if (*p != ',')
        return true;
    ++p;
    skipSpace(p);
    switch (std::toupper(static_cast<unsigned char>(*p))) {
    // An empty bind point and F leave p[1] as it is; M stores 1 and H stores 2.
    case 0:
    case 'F':
        return true;
    case 'M':
        setConst(state.p[1], 1);
        return true;
    case 'H':
        setConst(state.p[1], 2);
        return true;
    default:
        stateError("Invalid bind position: %s\n", p);
        return false;
    }
}

// Maps the first character of value, in either case, to the code at the same position in codes.
// letters and codes must therefore have the same length and order.
bool stateLetter(const char* value, const char* letters, const int* codes, MInstructionScope& slot, const char* message)
{
    // The empty value has to be caught first: strchr also finds the terminating 0 of letters,
    // which would index one past the end of codes.
    const char* found = *value ? std::strchr(letters, std::toupper(static_cast<unsigned char>(*value))) : nullptr;
    if (!found) {
        stateError(message, value);
        return false;
    }
    setConst(slot, codes[found - letters]);
    return true;
}

bool readStateTypeSet(MExecContextInfo*, MTextFile* file, MState& state)
{
    // These tables pair by position with "SCAL", "AHI" and "SCAN" below; "physics = N" is found at
    // position 3 and stores 0.
    static const int types[] = {1, 2, 3, 4};
    static const int moveTypes[] = {1, 2, 0};
    static const int physics[] = {1, 2, 3, 0};
    // 0 is a real code for movetype and physics, so -1 marks a key that was not given.
    for (int i = 0; i < 3; ++i)
        setConst(state.p[i], -1);
    const char* type = file->parameterValue("statetype");
    // The older-looking "value" key stands in for "statetype" when that is absent.
    if (!type)
        type = file->parameterValue("value");
    const char* move = file->parameterValue("movetype");
    const char* phys = file->parameterValue("physics");
    return (!type || stateLetter(type, "SCAL", types, state.p[0], "State type \"%s\" not valid\n"))
        && (!move || stateLetter(move, "AHI", moveTypes, state.p[1], "State movetype \"%s\" not valid\n"))
        && (!phys || stateLetter(phys, "SCAN", physics, state.p[2], "State physics \"%s\" not valid\n"));
}

// Reads the attribute list into p[1]; the other keys come from the table row. A missing "attr"
// succeeds and leaves the slot unchanged, while a list that cannot be parsed is reported and
// fails.
bool readHitOverride(MExecContextInfo*, MTextFile* file, MState& state)
{
    const char* attr = file->parameterValue("attr");
    if (!attr)
        return true;
    const int bits = parseHitDefAttr(attr, nullptr);
    if (bits == -1) {
        stateError("Invalid attr: %s\n", attr);
        return false;
    }
    setConst(state.p[1], bits);
    return true;
}

// Stores one flag as a number and a group in two slots. An absent key is a success that writes
// neither, so the caller must preset what absence should look like.
bool readAssertFlag(MTextFile* file, const char* key, MState& state, int numberSlot, int groupSlot,
                    const char* message)
{
    const char* value = file->parameterValue(key);
    if (!value)
        return true;
    int number = 0;
    int group = 0;
    if (!parseAssertSpecialFlag(value, number, group)) {
        stateError(message, value);
        return false;
    }
    setConst(state.p[numberSlot], number);
    setConst(state.p[groupSlot], group);
    return true;
}

bool readAssertSpecial(MExecContextInfo*, MTextFile* file, MState& state)
{
    if (!file->parameterValue("flag")) {
        stateError("AssertSpecial flag parameter missing\n");
        return false;
    }
    // Flag number 0 is a valid flag, so the two optional flags are preset to -1. The first needs
    // no preset, as its key was just found to exist.
    setConst(state.p[1], -1);
    setConst(state.p[2], -1);
    // Numbers go to p[0] to p[2] and their groups to p[3] to p[5], so flag n uses slots n - 1 and
    // n + 2.
    return readAssertFlag(file, "flag", state, 0, 3, "AssertSpecial flag \"%s\" not valid\n")
        && readAssertFlag(file, "flag2", state, 1, 4, "AssertSpecial flag2 \"%s\" not valid\n")
        && readAssertFlag(file, "flag3", state, 2, 5, "AssertSpecial flag3 \"%s\" not valid\n");
}

// Requires "pos" and reads it into p[0] and p[1]; scale and lag have been read from the table row
// by then.
bool readZoom(MExecContextInfo* info, MTextFile* file, MState& state)
{
    const char* pos = file->parameterValue("pos");
    if (!pos)
        return false;
    // Set before reading, so a "pos" with one value leaves 1.0 in p[1].
    state.p[1].setFloat(1.0f);
    MInstructionScope* scopes[] = {&state.p[0], &state.p[1]};
    int read = 0;
    return readParameterValues(info, pos, "ff", scopes, read, false);
}

bool readEnvColor(MExecContextInfo* info, MTextFile* file, MState& state)
{
    const char* color = file->parameterValue("value");
    if (!color)
        return true;
    MInstructionScope* scopes[] = {&state.p[3], &state.p[4], &state.p[5]};
    int read = 0;
    // Components that are not given keep the 255 from the table row: "value = 0" yields 0, 255,
    // 255. Text after the third value is accepted here, unlike in most readers.
    return readParameterValues(info, color, "iii", scopes, read, true);
}

// Declared ahead because the table needs its address; the definition stands in the later unnamed
// namespace, which within one source file is the same namespace.
bool readPlaySnd(MExecContextInfo* info, MTextFile* file, MState& state);


// Serves hitdef and reversaldef, which share the record type and differ in the parser called. The
// record is cleared before parsing and stays attached to the state when parsing fails.
bool readHitDefRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    auto* record = static_cast<MHitDefController*>(MMemory::alloc(sizeof(MHitDefController)));
    state.record = record;
    if (!record)
        return false;
    record->clear(info);
    if (state.type == CtrlReversalDef ? parseReversalDef(info, file, record) : parseHitDef(info, file, record))
        return true;
    // A failed reversaldef returns false without this message.
    if (state.type == CtrlHitDef)
        stateError("Error parsing HitDef\n");
    return false;
}

// A zeroed record attached to the state and read; a failed read reports "Error parsing <name>"
// for a controller with a message of its own (name not null).
template <typename Record, typename Reader>
bool readZeroedRecord(MState& state, const char* name, Reader read)
{
    // No constructor runs here, so Record must be a type for which all-zero bytes are a valid
    // start.
    auto* record = static_cast<Record*>(MMemory::allocArray(1, sizeof(Record)));
    state.record = record;
    if (!record)
        return false;
    if (read(record))
        return true;
    if (name)
        stateError("Error parsing %s\n", name);
    return false;
}

bool readPalFXRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    // Passes no name, so a failure adds no message here. The palfx, fightpalfx, bgpalfx and
    // allpalfx rows share this reader.
    return readZeroedRecord<MPalFXController>(
        state, nullptr, [&](MPalFXController* record) { return parsePalFX(info, file, record, false); });
}

bool readPauseRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    return readZeroedRecord<MPauseController>(
        state, "Pause", [&](MPauseController* record) { return parsePause(info, file, record, 0); });
}

bool readSuperPauseRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    return readZeroedRecord<MSuperPauseController>(
        state, "SuperPause", [&](MSuperPauseController* record) { return parseSuperPause(info, file, record); });
}

bool readAfterImageRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    return readZeroedRecord<MAfterImageController>(
        state, "AfterImage", [&](MAfterImageController* record) { return parseAfterImage(info, file, record, ""); });
}

bool readEnvShakeRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    return readZeroedRecord<MEnvShakeController>(
        state, "EnvShake", [&](MEnvShakeController* record) { return parseEnvShake(info, file, record, ""); });
}
bool readClipboard(MExecContextInfo* info, MTextFile* file, MState& state);

// A record made with its defaults and attached before reading, so a failed read is freed
// with the state.
template <typename Record, typename... Arguments>
Record* attachRecord(MState& state, Arguments... arguments)
{
    // Unlike readZeroedRecord this runs the constructor, so defaults other than zero are in place
    // before the parser starts. A failed allocation leaves state.record null and returns null,
    // which the callers test.
    void* memory = MMemory::alloc(sizeof(Record));
    state.record = memory ? new (memory) Record(arguments...) : nullptr;
    return static_cast<Record*>(state.record);
}

bool readProjectileRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    auto* record = attachRecord<MProjectileController>(state, static_cast<const MExecContextInfo*>(info));
    return record && parseProjectile(info, file, record);
}

bool readHelperRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    auto* record = attachRecord<MHelperController>(state);
    return record && parseHelper(info, file, record);
}

bool readExplodRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    // The flag tells the record whether it belongs to modifyexplod, as both explod controllers
    // come through here.
    auto* record =
        attachRecord<MExplodController>(state, static_cast<const MExecContextInfo*>(info), state.type == CtrlModifyExplod);
    return record && parseExplod(info, file, record);
}

bool readModifyBGRecord(MExecContextInfo* info, MTextFile* file, MState& state)
{
    // The parser allocates its own record here, so a failure returns null and leaves nothing
    // attached.
    state.record = MModifyBGController::parse(info, file);
    return state.record != nullptr;
}

// Each row gives id, names, gate, params, defaults and reader. A param lists key, types, target
// slots, given slot, required and alternative key: makedust reads "pos2" as two floats into p[3]
// and p[4] and sets p[5] to 1 when it is present. A default lists slot, kind and value, so {2,
// 'i', 3} puts 3 into p[2]. The order of names within a row feeds sharedNameId, and the order of
// the rows gives controllerName its indexes, so inserting a name shifts the later ones.
const ControllerSpec s_controllers[] = {
    {CtrlNull, {"null", "forcefeedback"}, 0, {}, {}, nullptr},
    {CtrlChangeState, {"changestate"}, 0,
     {{"value", "i", {0}, -1, true, nullptr}, {"anim", "i", {1}, -1, false, nullptr},
      {"ctrl", "i", {2}, -1, false, nullptr}},
     {{1, 'i', -1}, {2, 'i', -1}}, nullptr},
    {CtrlSelfState, {"selfstate"}, 0,
     {{"value", "i", {0}, -1, true, nullptr}, {"anim", "i", {1}, -1, false, nullptr},
      {"ctrl", "i", {2}, -1, false, nullptr}},
     {{1, 'i', -1}, {2, 'i', -1}}, nullptr},
    {CtrlTurn, {"turn"}, 0, {}, {}, nullptr},
    {CtrlVarSet, {"varset"}, 0, {}, {}, readVariableAssignment},
    {CtrlVarAdd, {"varadd"}, 0, {}, {}, readVariableAssignment},
    {CtrlParentVarSet, {"parentvarset"}, 0, {}, {}, readVariableAssignment},
    {CtrlParentVarAdd, {"parentvaradd"}, 0, {}, {}, readVariableAssignment},
    {CtrlVarRandom, {"varrandom"}, 0, {}, {}, readVarRandom},
    {CtrlVarRangeSet, {"varrangeset"}, 0, {}, {}, readVarRangeSet},
    {CtrlLifeSet, {"lifeset", "powerset", "poweradd", "ctrlset", "attackdist", "playerpush", "hitadd"}, 0,
     {{"value", "i", {0}, -1, true, nullptr}}, {}, nullptr},
    {CtrlLifeAdd, {"lifeadd"}, 0,
     {{"value", "i", {0}, -1, true, nullptr}, {"kill", "i", {1}, -1, false, nullptr},
      {"absolute", "i", {2}, -1, false, nullptr}},
     {{1, 'i', 1}}, nullptr},
    {CtrlPosSet, {"posset", "posadd", "velset", "veladd", "velmul"}, 0,
     {{"x", "f", {3}, 0, false, nullptr}, {"y", "f", {4}, 1, false, nullptr}, {"z", "f", {5}, 2, false, nullptr}},
     {}, nullptr},
    {CtrlPosFreeze, {"posfreeze"}, 0, {{"value", "i", {0}, -1, false, nullptr}}, {{0, 'i', 1}}, nullptr},
    {CtrlGravity, {"gravity"}, 0, {}, {}, nullptr},
    {CtrlOffset, {"offset"}, 0, {{"x", "f", {3}, 0, false, nullptr}, {"y", "f", {4}, 1, false, nullptr}}, {},
     nullptr},
    {CtrlHitBy, {"hitby"}, 0, {{"time", "i", {1}, -1, false, nullptr}}, {{1, 'i', 1}}, readHitBy},
    {CtrlNotHitBy, {"nothitby"}, 0, {{"time", "i", {1}, -1, false, nullptr}}, {{1, 'i', 1}}, readHitBy},
    {CtrlChangeAnim, {"changeanim", "changeanim2"}, 0,
     {{"value", "i", {0}, -1, true, nullptr}, {"elem", "i", {1}, -1, false, nullptr}}, {}, nullptr},
    {CtrlPlaySnd, {"playsnd"}, 0, {}, {}, readPlaySnd},
    {CtrlStopSnd, {"stopsnd"}, 0, {}, {}, readStopSnd},
    {CtrlSndPan, {"sndpan"}, 0, {}, {}, readSndPan},
    {CtrlHitDef, {"hitdef"}, 0, {}, {}, readHitDefRecord},
    {CtrlReversalDef, {"reversaldef"}, 0, {}, {}, readHitDefRecord},
    {CtrlProjectile, {"projectile"}, 0, {}, {}, readProjectileRecord},
    {CtrlWidth, {"width"}, 0, {}, {}, readWidth},
    {CtrlScreenBound, {"screenbound"}, 0,
     {{"value", "i", {0}, -1, false, nullptr}, {"movecamera", "ii", {1, 2}, -1, false, nullptr}}, {}, nullptr},
    {CtrlSprPriority, {"sprpriority"}, 0, {{"value", "i", {0}, -1, false, nullptr}}, {}, nullptr},
    {CtrlAngleDraw, {"angledraw"}, 0,
     {{"value", "f", {3}, -1, false, nullptr}, {"scale", "ff", {4, 5}, -1, false, nullptr}},
     {{3, 'u', 0}, {4, 'f', 1}, {5, 'f', 1}}, nullptr},
    {CtrlAngleSet, {"angleset", "angleadd", "anglemul"}, 0, {{"value", "f", {3}, -1, false, nullptr}}, {}, nullptr},
    {CtrlTrans, {"trans"}, 0, {}, {}, readTrans},
    {CtrlTargetBind, {"targetbind"}, 0,
     {{"time", "i", {0}, -1, false, nullptr}, {"id", "i", {2}, -1, false, nullptr},
      {"pos", "ff", {3, 4}, -1, false, nullptr}},
     {{0, 'i', 1}, {2, 'i', -1}}, nullptr},
    {CtrlBindToTarget, {"bindtotarget"}, 0,
     {{"time", "i", {0}, -1, false, nullptr}, {"id", "i", {2}, -1, false, nullptr}},
     {{0, 'i', 1}, {2, 'i', -1}, {3, 'u', 0}, {4, 'u', 0}}, readBindToTarget},
    {CtrlTargetState, {"targetstate", "targetpoweradd"}, 0,
     {{"value", "i", {0}, -1, true, nullptr}, {"id", "i", {5}, -1, false, nullptr}}, {{5, 'i', -1}}, nullptr},
    {CtrlTargetLifeAdd, {"targetlifeadd"}, 0,
     {{"value", "i", {0}, -1, true, nullptr}, {"kill", "i", {1}, -1, false, nullptr},
      {"absolute", "i", {2}, -1, false, nullptr}, {"id", "i", {5}, -1, false, nullptr}},
     {{1, 'i', 1}, {5, 'i', -1}}, nullptr},
    {CtrlTargetVelSet, {"targetvelset", "targetveladd"}, 0,
     {{"x", "f", {3}, -1, false, nullptr}, {"y", "f", {4}, -1, false, nullptr}, {"z", "f", {5}, -1, false, nullptr},
      {"id", "i", {2}, -1, false, nullptr}},
     {{3, 'u', 0}, {4, 'u', 0}, {5, 'u', 0}, {2, 'i', -1}}, nullptr},
    {CtrlTargetFacing, {"targetfacing"}, 0,
     {{"value", "i", {0}, -1, false, nullptr}, {"id", "i", {3}, -1, false, nullptr}}, {{3, 'i', -1}}, nullptr},
    {CtrlTargetDrop, {"targetdrop"}, 0,
     {{"excludeid", "i", {0}, -1, false, nullptr}, {"keepone", "i", {1}, -1, false, nullptr}}, {{0, 'i', -1}},
     nullptr},
    {CtrlHitFallSet, {"hitfallset"}, 0,
     {{"value", "i", {0}, -1, false, nullptr}, {"xvel", "f", {3}, -1, false, nullptr},
      {"yvel", "f", {4}, -1, false, nullptr}},
     {{0, 'i', -1}, {3, 'u', 0}, {4, 'u', 0}}, nullptr},
    {CtrlHitVelSet, {"hitvelset"}, 0,
     {{"x", "i", {0}, -1, false, nullptr}, {"y", "i", {1}, -1, false, nullptr}}, {}, nullptr},
    {CtrlHitFallDamage, {"hitfalldamage", "hitfallvel"}, 0, {}, {}, nullptr},
    {CtrlAttackMulSet, {"attackmulset", "defencemulset"}, 0, {{"value", "f", {3}, -1, true, nullptr}}, {}, nullptr},
    {CtrlStateTypeSet, {"statetypeset"}, 0, {}, {}, readStateTypeSet},
    {CtrlHitOverride, {"hitoverride"}, 0,
     {{"slot", "i", {0}, -1, false, nullptr}, {"stateno", "i", {2}, -1, false, nullptr},
      {"time", "i", {3}, -1, false, nullptr}, {"forceair", "i", {4}, -1, false, nullptr}},
     {{3, 'i', 1}}, readHitOverride},
    {CtrlMoveHitReset, {"movehitreset"}, 0, {}, {}, nullptr},
    {CtrlVictoryQuote, {"victoryquote"}, Version10, {{"value", "i", {0}, -1, false, nullptr}}, {{0, 'i', -1}},
     nullptr},
    {CtrlAssertSpecial, {"assertspecial"}, 0, {}, {}, readAssertSpecial},
    {CtrlZoom, {"zoom"}, Version11,
     {{"scale", "f", {3}, -1, false, nullptr}, {"lag", "f", {4}, -1, false, nullptr}},
     {{3, 'f', 1}, {4, 'f', 1}}, readZoom},
    {CtrlEnvShake, {"envshake"}, 0, {}, {}, readEnvShakeRecord},
    {CtrlFallEnvShake, {"fallenvshake"}, 0, {}, {}, nullptr},
    {CtrlEnvColor, {"envcolor"}, 0,
     {{"time", "i", {1}, -1, false, nullptr}, {"under", "i", {2}, -1, false, nullptr}},
     {{3, 'i', 255}, {4, 'i', 255}, {5, 'i', 255}, {1, 'i', 1}}, readEnvColor},
    {CtrlGameMakeAnim, {"gamemakeanim"}, 0,
     {{"value", "i", {0}, -1, false, nullptr}, {"under", "i", {1}, -1, false, nullptr},
      {"random", "i", {2}, -1, false, nullptr}, {"pos", "ff", {3, 4}, -1, false, nullptr}},
     {}, nullptr},
    {CtrlAfterImage, {"afterimage"}, 0, {}, {}, readAfterImageRecord},
    {CtrlAfterImageTime, {"afterimagetime"}, 0, {{"time", "i", {0}, -1, false, "value"}}, {}, nullptr},
    {CtrlPause, {"pause"}, 0, {}, {}, readPauseRecord},
    {CtrlSuperPause, {"superpause"}, 0, {}, {}, readSuperPauseRecord},
    {CtrlMakeDust, {"makedust"}, 0,
     {{"pos", "ii", {0, 1}, -1, false, nullptr}, {"pos2", "ff", {3, 4}, 5, false, nullptr},
      {"spacing", "i", {2}, -1, false, nullptr}},
     {{2, 'i', 3}}, nullptr},
    {CtrlRemapPal, {"remappal"}, 0,
     {{"source", "ii", {0, 1}, -1, false, nullptr}, {"dest", "ii", {3, 4}, -1, true, nullptr}},
     {{0, 'i', -1}, {1, 'i', -1}}, nullptr},
    {CtrlPalFX, {"palfx"}, 0, {}, {}, readPalFXRecord},
    {CtrlFightPalFX, {"fightpalfx"}, VersionVel010, {}, {}, readPalFXRecord},
    {CtrlBGPalFX, {"bgpalfx"}, 0, {}, {}, readPalFXRecord},
    {CtrlAllPalFX, {"allpalfx"}, 0, {}, {}, readPalFXRecord},
    {CtrlExplod, {"explod"}, 0, {}, {}, readExplodRecord},
    {CtrlRemoveExplod, {"removeexplod"}, 0, {{"id", "i", {0}, -1, false, nullptr}}, {{0, 'i', -1}}, nullptr},
    {CtrlExplodBindTime, {"explodbindtime"}, 0,
     {{"id", "i", {0}, -1, false, nullptr}, {"time", "i", {1}, -1, false, "value"}}, {{0, 'i', -1}, {1, 'i', 1}},
     nullptr},
    {CtrlModifyExplod, {"modifyexplod"}, 0, {}, {}, readExplodRecord},
    {CtrlHelper, {"helper"}, 0, {}, {}, readHelperRecord},
    {CtrlDestroySelf, {"destroyself"}, 0,
     {{"recursive", "i", {0}, -1, false, nullptr}, {"removeexplods", "i", {1}, -1, false, nullptr}}, {}, nullptr},
    {CtrlDisplayToClipboard, {"displaytoclipboard"}, 0, {}, {}, readClipboard},
    {CtrlAppendToClipboard, {"appendtoclipboard"}, 0, {}, {}, readClipboard},
    {CtrlClearClipboard, {"clearclipboard"}, 0, {}, {}, nullptr},
    {CtrlBindToParent, {"bindtoparent"}, 0,
     {{"time", "i", {0}, -1, false, nullptr}, {"facing", "i", {1}, -1, false, nullptr},
      {"pos", "ff", {3, 4}, -1, false, nullptr}},
     {{0, 'i', 1}}, nullptr},
    {CtrlBindToRoot, {"bindtoroot"}, 0,
     {{"time", "i", {0}, -1, false, nullptr}, {"facing", "i", {1}, -1, false, nullptr},
      {"pos", "ff", {3, 4}, -1, false, nullptr}},
     {{0, 'i', 1}}, nullptr},
    {CtrlModifyBG, {"modifybg"}, VersionVel010, {}, {}, readModifyBGRecord},
    {CtrlTagIn, {"tagin"}, 0,
     {{"value", "i", {0}, -1, false, "stateno"}, {"partnerstateno", "i", {1}, -1, false, nullptr}},
     {{0, 'i', -1}, {1, 'i', -1}}, nullptr},
    {CtrlTagOut, {"tagout"}, 0, {}, {}, nullptr},
};

// Names sharing a spec take the ids of their own.
int sharedNameId(const ControllerSpec& spec, int index)
{
    // Must stay in the order of the names in the lifeset row, since index is the position of the
    // name there.
    static const int lifeSetIds[] = {CtrlLifeSet, CtrlPowerSet, CtrlPowerAdd, CtrlCtrlSet,
                                     CtrlAttackDist, CtrlPlayerPush, CtrlHitAdd};
    switch (spec.id) {
    case CtrlLifeSet:
        return lifeSetIds[index];
    case CtrlPosSet:
        // The third name and those after it skip one id: posset and posadd give offsets 0 and 1,
        // velset, veladd and velmul give 3, 4 and 5.
        return CtrlPosSet + (index < 2 ? index : index + 1);
    case CtrlChangeAnim:
    case CtrlAngleSet:
    case CtrlTargetState:
    case CtrlTargetVelSet:
    case CtrlHitFallDamage:
    case CtrlAttackMulSet:
        // Works as long as the ids of the names in such a row are consecutive in the enumeration
        // and in the row's order.
        return spec.id + index;
    default:
        return spec.id;
    }
}

// Finds the row for an id by computing the id of each name in turn, because a row stores just the
// first one. CtrlPowerAdd, for example, leads to the lifeset row. Null means that no name produces
// the id.
const ControllerSpec* specOf(int type)
{
    for (const ControllerSpec& spec : s_controllers) {
        for (int i = 0; i < 7 && spec.names[i]; ++i) {
            if (sharedNameId(spec, i) == type)
                return &spec;
        }
    }
    return nullptr;
}

// Fills the listed slots before the keys are read; slots without a default keep what the caller's
// state holds. Entries with kind 0 match no branch and are skipped.
void applyDefaults(const ControllerSpec& spec, MState& state)
{
    for (const Default& d : spec.defaults) {
        if (d.kind == 'i')
            setConst(state.p[d.slot], int(d.value));
        else if (d.kind == 'f')
            state.p[d.slot].setFloat(d.value);
        else if (d.kind == 'u')
            state.p[d.slot].setUnsetFloat();
    }
}

} // namespace

namespace {

// Reads a sound reference of the form group, item with an optional leading letter: "F5, 2" sets
// commonSoundFile and gives group 5, item 2, while "S5, 2" clears it. Without a letter the flag
// keeps its earlier value, and with one number the item does.
bool readSoundValue(MExecContextInfo* info, const char* value, MPlaySndController& sound)
{
    const char* p = value;
    skipSpace(p);
    const char prefix = char(std::toupper(static_cast<unsigned char>(*p)));
    if (prefix == 'F' || prefix == 'S') {
        sound.commonSoundFile = prefix == 'F';
        // The letter must be stepped over, or it would be compiled as part of the group
        // expression.
        ++p;
    }
    MInstructionScope* scopes[] = {&sound.group, &sound.item};
    int read = 0;
    return readParameterValues(info, p, "ii", scopes, read, false);
}

// Reads the optional keys of a sound into the record. None of them has to be present, so a failure
// means that a given value did not compile.
bool readSoundKeys(MExecContextInfo* info, MTextFile* file, MPlaySndController& sound)
{
    struct Key
    {
        const char* key;
        const char* type;
        // A pointer to member, so that one static table can fill the fields of whichever record is
        // passed in.
        MInstructionScope MPlaySndController::*field;
    };
    static const Key keys[] = {{"channel", "i", &MPlaySndController::channel},
                               {"volume", "i", &MPlaySndController::volume},
                               {"volumescale", "f", &MPlaySndController::volumeScale},
                               {"lowpriority", "i", &MPlaySndController::lowPriority},
                               {"freqmul", "f", &MPlaySndController::freqMul},
                               {"loop", "i", &MPlaySndController::loop}};
    const char* value = file->parameterValue("value");
    if (value && !readSoundValue(info, value, sound))
        return false;
    int read = 0;
    for (const Key& key : keys) {
        const char* text = file->parameterValue(key.key);
        MInstructionScope* scope[] = {&(sound.*key.field)};
        if (text && !readParameterValues(info, text, key.type, scope, read, false))
            return false;
    }
    const char* pan = file->parameterValue("abspan");
    // "abspan" and "pan" share one scope and this flag tells them apart; with both given, "abspan"
    // is the one read.
    sound.absolutePan = pan != nullptr;
    if (!pan)
        pan = file->parameterValue("pan");
    MInstructionScope* panScope[] = {&sound.pan};
    return !pan || readParameterValues(info, pan, "i", panScope, read, false);
}

bool readPlaySnd(MExecContextInfo* info, MTextFile* file, MState& state)
{
    auto* sound = static_cast<MPlaySndController*>(MMemory::allocArray(1, sizeof(MPlaySndController)));
    if (!sound)
        return false;
    // Attached before the keys are read, so the scopes of a half-read sound stay reachable through
    // the state.
    state.record = sound;
    // The defaults go straight into the zeroed record, before the keys can replace them. The nine
    // scopes set from here on are the nine that destroyControllerRecord releases; a new scope
    // field needs a place in both.
    sound->channel.setInt(-1);
    for (MInstructionScope* scope : {&sound->group, &sound->item, &sound->volume, &sound->lowPriority, &sound->loop,
                                     &sound->pan})
        scope->setInt(0);
    sound->volumeScale.setFloat(100.0f);
    sound->freqMul.setFloat(1.0f);
    if (readSoundKeys(info, file, *sound))
        return true;
    stateError("Error parsing PlaySnd\n");
    return false;
}

// One conversion at p ("%" already seen): its kind, 0 for "%%", -1 when invalid.
int readConversion(const char* p, int& length)
{
    // Accepts flags, then a width, then a precision, then one letter. A text that ends early
    // reaches the terminating 0, which counts as an invalid letter, so the scan does not run past
    // the end.
    const char* q = p + 1;
    bool decorated = false;
    while (*q == '#' || *q == '+' || *q == '-') {
        ++q;
        decorated = true;
    }
    while (std::isdigit(static_cast<unsigned char>(*q))) {
        ++q;
        decorated = true;
    }
    if (*q == '.') {
        ++q;
        decorated = true;
        while (std::isdigit(static_cast<unsigned char>(*q)))
            ++q;
    }
    // Counts the percent sign and the letter too: "%-5.2f" has length 6.
    length = int(q - p) + 1;
    switch (*q) {
    case 'd':
    case 'i':
        return MClipboardText::ConversionInt;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
        return MClipboardText::ConversionFloat;
    case '%':
        // "%%" stands for a percent sign only when nothing is between the two: "%5%" is invalid.
        return decorated ? -1 : 0;
    default:
        return -1;
    }
}

// The first pass: the resolved length and the conversions; false after reporting the fault.
bool measureClipboardText(const char* value, MClipboardText& layout, int& length)
{
    // Counts the characters that writeClipboardText will produce, and its result sizes the record.
    // The two passes must treat escapes, "%%" and conversions alike, or the second writes past the
    // allocation.
    length = 0;
    layout.count = 0;
    // Starts behind the opening quote, which readClipboard has checked.
    for (const char* p = value + 1;; ++p) {
        if (*p == 0) {
            stateError("Message text not quote-delimited: %s\n", value);
            return false;
        }
        if (*p == '"') {
            // The closing quote has to be the last character of the value.
            if (p[1]) {
                stateError("Trailing non-delimited text detected: %s\n", value);
                return false;
            }
            return true;
        }
        if (*p == '\\') {
            if (!p[1]) {
                stateError("Message text not quote-delimited.\n");
                return false;
            }
            // Backslash and follower become one character. Skipping both here also keeps an
            // escaped quote from ending the text.
            ++p;
            ++length;
            continue;
        }
        if (*p != '%') {
            ++length;
            continue;
        }
        int size = 0;
        const int kind = readConversion(p, size);
        if (kind < 0) {
            stateError("Invalid format specifier in %s\n", value);
            return false;
        }
        if (kind == 0) {
            ++length;
            // Steps to the second percent sign; the loop moves past it.
            ++p;
            continue;
        }
        // The limit matches the six slots of state.p that readClipboard fills with the parameters.
        if (layout.count == MClipboardText::MaxConversions) {
            stateError("More than 6 parameters in %s\n", value);
            return false;
        }
        // An offset into the resolved text, not into value: for a quoted a, backslash, n, %d the
        // letter and the newline take 0 and 1, so the conversion is at 2 with size 2 and the
        // length is 4.
        layout.positions[layout.count] = length;
        layout.lengths[layout.count] = size;
        layout.kinds[layout.count] = static_cast<unsigned char>(kind);
        ++layout.count;
        length += size;
        // One less than the size, as the loop adds the last step.
        p += size - 1;
    }
}

// The second pass, for text that measureClipboardText has accepted. It writes the measured length
// plus a terminating 0, so out needs room for one more than the length.
void writeClipboardText(const char* value, char* out)
{
    for (const char* p = value + 1; *p && *p != '"'; ++p) {
        if (*p == '\\') {
            // \n and \t become control characters; after another character the backslash is simply
            // dropped, which is how a quote gets into the text.
            ++p;
            *out++ = *p == 'n' ? '\n' : *p == 't' ? '\t' : *p;
        } else if (*p == '%' && p[1] == '%') {
            *out++ = '%';
            ++p;
        } else if (*p == '%') {
            int size = 0;
            // Called for the size alone, since the first pass has already refused invalid
            // conversions. The conversion is copied unchanged so that the recorded positions and
            // sizes stay right.
            readConversion(p, size);
            std::memcpy(out, p, std::size_t(size));
            out += size;
            p += size - 1;
        } else {
            *out++ = *p;
        }
    }
    *out = 0;
}

// Builds a single block with the conversion table and the resolved text, and compiles "params"
// into state.p. The text is measured first because the block's size depends on it.
bool readClipboard(MExecContextInfo* info, MTextFile* file, MState& state)
{
    const char* text = file->parameterValue("text");
    if (!text) {
        stateError("Text not specified for %s.\n", file->parameterValue("type"));
        return false;
    }
    if (*text != '"') {
        stateError("Message text not quote-delimited.\n");
        return false;
    }
    MClipboardText layout;
    int length = 0;
    if (!measureClipboardText(text, layout, length))
        return false;
    // The text is written from record->text on and runs over the end of the struct into the extra
    // bytes; its terminating 0 uses room the struct already has.
    auto* record = static_cast<MClipboardText*>(MMemory::alloc(sizeof(MClipboardText) + std::size_t(length)));
    if (!record) {
        stateError("Out of memory error parsing format string.\n");
        return false;
    }
    // Must come before the text is written, since the copy covers the whole struct, including its
    // text member.
    std::memcpy(static_cast<void*>(record), &layout, sizeof layout);
    writeClipboardText(text, record->text);
    state.record = record;
    const char* params = file->parameterValue("params");
    if (!params)
        return true;
    MInstructionScope* scopes[] = {&state.p[0], &state.p[1], &state.p[2], &state.p[3], &state.p[4], &state.p[5]};
    int read = 0;
    // When "params" is given, its count has to equal the number of conversions: "%d %f" needs
    // exactly two values. The letter n leaves their types open.
    return readParameterValues(info, params, "nnnnnn", scopes, read, false) && read == layout.count;
}

} // namespace

// Compares exactly, so the caller must pass the name in lower case. Names sharing a row get
// different ids: "velset" finds the posset row at index 2 and yields CtrlPosSet + 3.
int controllerTypeId(const char* lowerName)
{
    for (const ControllerSpec& spec : s_controllers) {
        for (int i = 0; i < 7 && spec.names[i]; ++i) {
            if (std::strcmp(spec.names[i], lowerName) == 0)
                return sharedNameId(spec, i);
        }
    }
    return CtrlUnknown;
}

// Numbers the names in table order across the rows: 0 is "null", 1 is "forcefeedback", 2 is
// "changestate". Null past the last name lets a caller count up until it appears.
const char* controllerName(int index)
{
    for (const ControllerSpec& spec : s_controllers) {
        for (int i = 0; i < 7 && spec.names[i]; ++i) {
            if (index-- == 0)
                return spec.names[i];
        }
    }
    return nullptr;
}

// Gives 0 for an id without a row as well, so 0 alone does not prove that the controller exists.
unsigned controllerGate(int type)
{
    const ControllerSpec* spec = specOf(type);
    return spec ? spec->gate : 0;
}

bool parseStateController(MExecContextInfo* info, MTextFile* file, MState& state)
{
    const char* type = file->parameterValue("type");
    if (!type) {
        stateError("Missing state controller type\n");
        return false;
    }
    char name[64];
    // Lowered in a copy, as the messages below print the type as it was written. A longer name is
    // cut to 63 characters, which is more than the table's names have.
    std::snprintf(name, sizeof name, "%s", type);
    strtolwr(name);
    state.type = controllerTypeId(name);
    const ControllerSpec* spec = specOf(state.type);
    // A type the executor cannot run would stop the match later, far from its line.
    if (!spec) {
        stateError("Unknown state controller type: %s\n", type);
        return false;
    }
    // Without an info the version counts as 0, so gated controllers are refused.
    const unsigned version = info ? info->version : 0;
    if (spec->gate && version < spec->gate) {
        stateError("Controller not valid for mugenversion of character: %s\n", type);
        stateVersionFault();
        return false;
    }
    // The order matters: defaults first, then the simple keys over them, then the reader. Readers
    // such as readEnvColor keep default values for what the section leaves out.
    applyDefaults(*spec, state);
    for (const Param& param : spec->params) {
        if (param.key && !readParam(info, file, state, param))
            return false;
    }
    // A row without a reader is complete once its keys have been read.
    return !spec->reader || spec->reader(info, file, state);
}

// Looks up a blend mode by name, ignoring case, and gives its mode number with the two alpha
// factors: "add1" returns 1 with 256 and 128. "default" and the empty text return -1, while an
// unknown name returns -2 with the factors left at 256 and 0.
int parseTransparency(const char* value, int& sourceAlpha, int& destAlpha)
{
    struct Mode
    {
        const char* name;
        int mode;
        int source;
        int dest;
    };
    static const Mode modes[] = {{"none", 0, 256, 0},   {"add", 1, 256, 256}, {"addalpha", 1, 256, 0},
                                 {"add1", 1, 256, 128}, {"sub", 2, 256, 256}, {"default", -1, 256, 0},
                                 {"", -1, 256, 0}};
    sourceAlpha = 256;
    destAlpha = 0;
    for (const Mode& mode : modes) {
        // strcmp_ci is true when the texts are equal, unlike the C library's strcmp.
        if (strcmp_ci(value, mode.name)) {
            sourceAlpha = mode.source;
            destAlpha = mode.dest;
            return mode.mode;
        }
    }
    return -2;
}

// Turns a flag name in either case into its position in one of two lists, with group 0 for the
// first list and 1 for the second: "nobg" gives 9 in group 0 and "noshadow" gives 4 in group 1.
// The outputs are left untouched when the name is unknown.
bool parseAssertSpecialFlag(const char* text, int& number, int& group)
{
    // The position in the list is the stored number, so reordering the names changes the meaning
    // of the flags. The loop limits 11 and 9 below must follow the list lengths.
    static const char* const gameFlags[] = {"intro", "roundnotover", "noko", "nokosnd", "nokoslow", "nomusic",
                                            "globalnoshadow", "timerfreeze", "nobardisplay", "nobg", "nofg"};
    static const char* const playerFlags[] = {"nostandguard", "nocrouchguard", "noairguard", "noautoturn", "noshadow",
                                              "nojugglecheck", "nowalk", "unguardable", "invisible"};
    char name[128];
    std::snprintf(name, sizeof name, "%s", text);
    strtolwr(name);
    for (int i = 0; i < 11; ++i) {
        if (std::strcmp(name, gameFlags[i]) == 0) {
            number = i;
            group = 0;
            return true;
        }
    }
    for (int i = 0; i < 9; ++i) {
        if (std::strcmp(name, playerFlags[i]) == 0) {
            number = i;
            group = 1;
            return true;
        }
    }
    return false;
}

// Releases what a controller's record owns. The record is untyped, so type must be the one it was
// read with: it alone selects the cast. A null record is accepted, as controllers without one or
// with a failed allocation have it.
void destroyControllerRecord(int type, void* record)
{
    if (!record)
        return;
    if (type == CtrlHitDef || type == CtrlReversalDef)
        destroyHitDef(static_cast<MHitDefController*>(record));
    if (type == CtrlPause)
        destroyPause(static_cast<MPauseController*>(record));
    if (type == CtrlSuperPause)
        destroySuperPause(static_cast<MSuperPauseController*>(record));
    if (type == CtrlAfterImage)
        destroyAfterImage(static_cast<MAfterImageController*>(record));
    if (type == CtrlEnvShake)
        destroyEnvShake(static_cast<MEnvShakeController*>(record));
    // A range test in place of four comparisons; it holds as long as the ids between these two
    // belong to palette effects.
    if (type >= CtrlPalFX && type <= CtrlAllPalFX)
        destroyPalFX(static_cast<MPalFXController*>(record));
    if (type == CtrlProjectile)
        static_cast<MProjectileController*>(record)->destroy();
    if (type == CtrlHelper)
        static_cast<MHelperController*>(record)->destroy();
    if (type == CtrlExplod || type == CtrlModifyExplod)
        static_cast<MExplodController*>(record)->destroy();
    if (type == CtrlModifyBG)
        static_cast<MModifyBGController*>(record)->destroy();
    // Clipboard records leave here too: they hold only text and its layout, and their parameter
    // values live in state.p.
    if (type != CtrlPlaySnd)
        return;
    auto* sound = static_cast<MPlaySndController*>(record);
    // Destroys the scopes of the sound and leaves the memory of the record itself alone.
    for (MInstructionScope* scope : {&sound->channel, &sound->group, &sound->item, &sound->volume, &sound->volumeScale,
                                     &sound->lowPriority, &sound->freqMul, &sound->loop, &sound->pan})
        scope->destroy();
}

} // namespace Engine
