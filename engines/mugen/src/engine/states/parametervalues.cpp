/*
 * Reads comma-separated expression lists from section keys into instruction scopes, for
 * controllers and their records. readParameterKeys calls readKeyValues for a table of keys, and
 * that hands the text of a present key to readParameterValues, which does the compiling. A failure
 * part way leaves the scopes already read with their new values.
 */
#include "parametervalues.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/mstatebindings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

void skipSpace(const char*& p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
}

ExpressionType typeOf(char letter)
{
    return letter == 'i' ? ExpressionInt : letter == 'f' ? ExpressionFloat : ExpressionAny;
}

} // namespace

bool readParameterValues(MExecContextInfo* info, const char* text, const char* types, MInstructionScope* const* scopes,
                         int& read, bool allowTrailing, const char** end)
{
    const int wanted = int(std::strlen(types));
    read = 0;
    const char* p = text;
    for (int k = 0; k < wanted; ++k) {
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        const char* stop = p;
        // On failure scopes[k] keeps its old content and read counts the values before it.
        if (!parseExpressionScope(info, p, scope, &stop, typeOf(types[k])))
            return false;
        // The old content is released before the new scope takes its place; scopes[k] owns it from
        // here.
        scopes[k]->destroy();
        *scopes[k] = scope;
        ++read;
        skipSpace(stop);
        p = stop;
        // A comma after the last wanted value is not consumed: "1, 2, H" with types "ff" gives
        // read 2 and leaves p at ", H", which fails unless trailing text is allowed.
        if (*p != ',' || k == wanted - 1)
            break;
        ++p;
    }
    skipSpace(p);
    if (end)
        *end = p;
    return allowTrailing || *p == 0;
}

bool readKeyValues(MExecContextInfo* info, MTextFile* file, const char* prefix, const char* name, const char* types,
                   MInstructionScope* const* scopes, int minimum)
{
    char key[128];
    std::snprintf(key, sizeof key, "%s%s", prefix, name);
    const char* value = file->parameterValue(key);
    if (!value)
        return true;
    int read = 0;
    return readParameterValues(info, value, types, scopes, read, false) && read >= minimum;
}

int parsePositionType(const char* value)
{
    switch (std::toupper(static_cast<unsigned char>(*value))) {
    case 'B':
        return PosTypeBack;
    case 'F':
        return PosTypeFront;
    case 'L':
        return PosTypeLeft;
    case 'N':
        return PosTypeNone;
    case 'R':
        return PosTypeRight;
    case 'P':
        // The second character decides: "p1" is PosTypeP1, another character after the P gives
        // PosTypeP2, and a lone "p" falls through to the error.
        if (value[1] == '1')
            return PosTypeP1;
        if (value[1])
            return PosTypeP2;
        break;
    default:
        break;
    }
    stateError("Illegal postype: %s\n", value);
    return PosTypeInvalid;
}

bool readParameterKeys(MExecContextInfo* info, MTextFile* file, const char* prefix, const MParameterKey* keys,
                       int count, bool everyValue)
{
    for (int k = 0; k < count; ++k) {
        const int minimum = everyValue ? int(std::strlen(keys[k].types)) : 1;
        if (!readKeyValues(info, file, prefix, keys[k].name, keys[k].types, keys[k].scopes, minimum))
            return false;
    }
    return true;
}

} // namespace Engine
