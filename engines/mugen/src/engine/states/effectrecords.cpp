/*
 * Reads the parameters of after-images, pauses, super pauses, palette effects and screen shakes
 * from a text section into records of compiled expressions. A parse function first gives each
 * scope of its record a default and then lets the keys that are present replace them, so a missing
 * key keeps its default. Reading stops at the first key that fails, and the function returns
 * false. As the defaults are all in place by then, the matching destroy function can go over the
 * whole record after a failure too.
 */
#include "effectrecords.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/parametervalues.h"
#include "engine/states/statecontroller.h"

#include <cctype>
#include <cstdio>

namespace Engine {

namespace {

// A value that may start with a file letter: the flag is set for the letter that means it.
bool readLettered(MExecContextInfo* info, MTextFile* file, const char* key, char setting, bool& flag,
                  MInstructionScope* const* scopes, const char* types)
{
    const char* value = file->parameterValue(key);
    // A missing key is a success: the flag and the scopes keep the defaults the caller has set.
    if (!value)
        return true;
    // The cast keeps toupper defined for characters above 127. For "anim" with the setting 'S',
    // "S200" sets the flag and reads 200, "F200" clears it and reads 200, and "200" leaves the
    // flag at its default.
    const char letter = char(std::toupper(static_cast<unsigned char>(*value)));
    if (letter == 'S' || letter == 'F') {
        flag = letter == setting;
        ++value;
    }
    int read = 0;
    return readParameterValues(info, value, types, scopes, read, false);
}

} // namespace

// Works in three steps: the defaults, the independent keys through one table, and last trans with
// alpha, because alpha is read only when trans is present.
bool parseAfterImage(MExecContextInfo* info, MTextFile* file, MAfterImageController* record, const char* prefix)
{
    // Ties an array of three scopes to its default for each component, so that one loop can fill
    // four such arrays.
    struct Triple
    {
        MInstructionScope* scopes;
        int r, g, b;
    };
    record->time.setInt(1);
    record->length.setInt(20);
    record->timeGap.setInt(1);
    record->frameGap.setInt(4);
    record->palColor.setInt(256);
    record->palInvertAll.setInt(0);
    const Triple triples[] = {{record->palBright, 30, 30, 30},
                              {record->palContrast, 120, 120, 220},
                              {record->palPostBright, 0, 0, 0},
                              {record->palAdd, 10, 10, 25}};
    for (const Triple& triple : triples) {
        triple.scopes[0].setInt(triple.r);
        triple.scopes[1].setInt(triple.g);
        triple.scopes[2].setInt(triple.b);
    }
    record->palMul[0].setFloat(0.65f);
    record->palMul[1].setFloat(0.65f);
    record->palMul[2].setFloat(0.75f);
    record->transMode = 0;
    record->alpha[0].setInt(256);
    record->alpha[1].setInt(256);
    // A row holds the key without its prefix, one type letter per value and the scopes to fill, in
    // the same order. A row with "iii" therefore needs three scopes.
    const MParameterKey keys[] = {{"time", "i", {&record->time}},
                                  {"length", "i", {&record->length}},
                                  {"palcolor", "i", {&record->palColor}},
                                  {"palinvertall", "i", {&record->palInvertAll}},
                                  {"timegap", "i", {&record->timeGap}},
                                  {"framegap", "i", {&record->frameGap}},
                                  {"palbright", "iii",
                                   {&record->palBright[0], &record->palBright[1], &record->palBright[2]}},
                                  {"palcontrast", "iii",
                                   {&record->palContrast[0], &record->palContrast[1], &record->palContrast[2]}},
                                  {"palpostbright", "iii",
                                   {&record->palPostBright[0], &record->palPostBright[1], &record->palPostBright[2]}},
                                  {"paladd", "iii", {&record->palAdd[0], &record->palAdd[1], &record->palAdd[2]}},
                                  {"palmul", "fff", {&record->palMul[0], &record->palMul[1], &record->palMul[2]}}};
    if (!readParameterKeys(info, file, prefix, keys))
        return false;
    char name[128];
    // Builds the full key by hand, since trans holds a word and not an expression and so cannot go
    // through the table.
    std::snprintf(name, sizeof name, "%strans", prefix);
    const char* trans = file->parameterValue(name);
    // The return skips the alpha key, so an alpha without a trans leaves both values at 256.
    if (!trans)
        return true;
    int source = 256;
    int dest = 256;
    record->transMode = parseTransparency(trans, source, dest);
    // With the result -2 the mode is kept in the record, alpha stays at 256,256 and the alpha key
    // is not read; the record still counts as read.
    if (record->transMode == -2)
        return true;
    // The values that come with the transparency are stored before the alpha key is read, so a
    // written alpha wins over them. In the other order they would overwrite it.
    record->alpha[0].setInt(source);
    record->alpha[1].setInt(dest);
    MInstructionScope* alpha[] = {&record->alpha[0], &record->alpha[1]};
    return readKeyValues(info, file, prefix, "alpha", "ii", alpha, 1);
}

// The lists are kept by hand: a scope added to MAfterImageController has to be added here as well,
// or its program is not released.
void destroyAfterImage(MAfterImageController* record)
{
    for (MInstructionScope* scope : {&record->time, &record->length, &record->timeGap, &record->frameGap,
                                     &record->palColor, &record->palInvertAll, &record->alpha[0], &record->alpha[1]})
        scope->destroy();
    // The arrays turn into plain pointers in this list and lose their size, so the 3 below has to
    // match their declarations.
    for (MInstructionScope* triple :
         {record->palBright, record->palContrast, record->palPostBright, record->palAdd, record->palMul}) {
        for (int i = 0; i < 3; ++i)
            triple[i].destroy();
    }
}

// The time default is a parameter because the callers differ: parseSuperPause passes 30.
bool parsePause(MExecContextInfo* info, MTextFile* file, MPauseController* record, int time)
{
    record->time.setInt(time);
    record->moveTime.setInt(0);
    record->endCmdBufTime.setInt(0);
    record->pauseBG.setInt(1);
    // The reader takes an array of destinations, one per type letter, hence the arrays of one
    // pointer for single values.
    MInstructionScope* timeScope[] = {&record->time};
    MInstructionScope* moveTime[] = {&record->moveTime};
    MInstructionScope* endCmdBufTime[] = {&record->endCmdBufTime};
    MInstructionScope* pauseBG[] = {&record->pauseBG};
    return readKeyValues(info, file, "", "time", "i", timeScope, 1) && readKeyValues(info, file, "", "movetime", "i", moveTime, 1)
        && readKeyValues(info, file, "", "endcmdbuftime", "i", endCmdBufTime, 1)
        && readKeyValues(info, file, "", "pausebg", "i", pauseBG, 1);
}

void destroyPause(MPauseController* record)
{
    for (MInstructionScope* scope : {&record->time, &record->moveTime, &record->endCmdBufTime, &record->pauseBG})
        scope->destroy();
}

// Its own defaults are set before parsePause is called. That call may return false, and
// destroySuperPause then still finds each scope filled.
bool parseSuperPause(MExecContextInfo* info, MTextFile* file, MSuperPauseController* record)
{
    record->animOwnFile = false;
    record->anim.setInt(100);
    record->pos[0].setFloat(0.0f);
    record->pos[1].setFloat(0.0f);
    record->darken.setInt(1);
    record->p2DefMul.setFloat(0.0f);
    record->powerAdd.setInt(0);
    record->unhittable.setInt(1);
    record->soundCommonFile = true;
    record->sound[0].setInt(-1);
    record->sound[1].setInt(0);
    if (!parsePause(info, file, &record->pause, 30))
        return false;
    MInstructionScope* anim[] = {&record->anim};
    MInstructionScope* pos[] = {&record->pos[0], &record->pos[1]};
    MInstructionScope* darken[] = {&record->darken};
    MInstructionScope* p2DefMul[] = {&record->p2DefMul};
    MInstructionScope* powerAdd[] = {&record->powerAdd};
    MInstructionScope* unhittable[] = {&record->unhittable};
    MInstructionScope* sound[] = {&record->sound[0], &record->sound[1]};
    // The two flags have opposite senses, hence the two letters. "S" sets animOwnFile, while for
    // the sound "S" clears soundCommonFile, so it selects the same source for both. Without a
    // letter the defaults stay: animOwnFile false and soundCommonFile true.
    return readLettered(info, file, "anim", 'S', record->animOwnFile, anim, "i")
        && readKeyValues(info, file, "", "pos", "ff", pos, 1) && readKeyValues(info, file, "", "darken", "i", darken, 1)
        && readKeyValues(info, file, "", "p2defmul", "f", p2DefMul, 1)
        && readKeyValues(info, file, "", "poweradd", "i", powerAdd, 1)
        && readKeyValues(info, file, "", "unhittable", "i", unhittable, 1)
        && readLettered(info, file, "sound", 'F', record->soundCommonFile, sound, "ii");
}

void destroySuperPause(MSuperPauseController* record)
{
    for (MInstructionScope* scope : {&record->anim, &record->pos[0], &record->pos[1], &record->darken, &record->p2DefMul,
                                     &record->powerAdd, &record->unhittable, &record->sound[0], &record->sound[1]})
        scope->destroy();
    // The nested pause record owns four scopes of its own, which the list above leaves out.
    destroyPause(&record->pause);
}

bool parsePalFX(MExecContextInfo* info, MTextFile* file, MPalFXController* record, bool hitDefPrefix)
{
    record->time.setInt(0);
    record->color.setInt(256);
    for (int i = 0; i < 3; ++i) {
        record->add[i].setInt(0);
        record->mul[i].setInt(256);
        record->sinAdd[i].setInt(0);
    }
    record->invertAll.setInt(0);
    record->sinAddPeriod.setInt(0);
    // The prefix is used for each key below, including the one built by hand for the sinadd test.
    const char* prefix = hitDefPrefix ? "palfx." : "";
    MInstructionScope* time[] = {&record->time};
    MInstructionScope* mul[] = {&record->mul[0], &record->mul[1], &record->mul[2]};
    MInstructionScope* add[] = {&record->add[0], &record->add[1], &record->add[2]};
    // The period is the fourth value of the sinadd key: "10,20,30,60" sets the three components to
    // 10, 20 and 30 and the period to 60.
    MInstructionScope* sinAdd[] = {&record->sinAdd[0], &record->sinAdd[1], &record->sinAdd[2], &record->sinAddPeriod};
    MInstructionScope* invertAll[] = {&record->invertAll};
    MInstructionScope* color[] = {&record->color};
    // An empty "sinadd" keeps its defaults.
    char key[128];
    std::snprintf(key, sizeof key, "%ssinadd", prefix);
    const char* sinAddValue = file->parameterValue(key);
    // True for a key that is present without any text. A missing key gives null here and takes the
    // ordinary path through the reader.
    const bool sinAddEmpty = sinAddValue && !*sinAddValue;
    // The test for the empty value stands before its reader call, so that the value never gets
    // there and invertall and color are still read.
    return readKeyValues(info, file, prefix, "time", "i", time, 1) && readKeyValues(info, file, prefix, "mul", "iii", mul, 3)
        && readKeyValues(info, file, prefix, "add", "iii", add, 3)
        && (sinAddEmpty || readKeyValues(info, file, prefix, "sinadd", "iiii", sinAdd, 1))
        && readKeyValues(info, file, prefix, "invertall", "i", invertAll, 1)
        && readKeyValues(info, file, prefix, "color", "i", color, 1);
}

void destroyPalFX(MPalFXController* record)
{
    // sinAddPeriod goes with the single scopes although its value comes from the sinadd key.
    for (MInstructionScope* scope : {&record->time, &record->color, &record->invertAll, &record->sinAddPeriod})
        scope->destroy();
    for (int i = 0; i < 3; ++i) {
        record->add[i].destroy();
        record->mul[i].destroy();
        record->sinAdd[i].destroy();
    }
}

bool parseEnvShake(MExecContextInfo* info, MTextFile* file, MEnvShakeController* record, const char* prefix)
{
    record->time.setInt(0);
    record->dir.setInt(0);
    record->freq.setFloat(60.0f);
    record->ampl.setInt(-4);
    record->phase.setFloat(0.0f);
    char key[128];
    std::snprintf(key, sizeof key, "%sphase", prefix);
    // A phase of 0 by default looks the same as a written 0, so the flag keeps the difference. It
    // is set before any key is read and so holds even if one of them fails.
    record->phaseNotGiven = file->parameterValue(key) == nullptr;
    MInstructionScope* time[] = {&record->time};
    MInstructionScope* dir[] = {&record->dir};
    MInstructionScope* ampl[] = {&record->ampl};
    MInstructionScope* freq[] = {&record->freq};
    MInstructionScope* phase[] = {&record->phase};
    return readKeyValues(info, file, prefix, "time", "i", time, 1) && readKeyValues(info, file, prefix, "dir", "i", dir, 1)
        && readKeyValues(info, file, prefix, "ampl", "i", ampl, 1) && readKeyValues(info, file, prefix, "freq", "f", freq, 1)
        && readKeyValues(info, file, prefix, "phase", "f", phase, 1);
}

// phaseNotGiven is a plain flag and owns nothing; the five scopes are what has to be released.
void destroyEnvShake(MEnvShakeController* record)
{
    for (MInstructionScope* scope : {&record->time, &record->dir, &record->freq, &record->ampl, &record->phase})
        scope->destroy();
}

} // namespace Engine
