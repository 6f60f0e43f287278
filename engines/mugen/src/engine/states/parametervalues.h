#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;

// Up to strlen(types) comma-separated values ('i' int, 'f' float, 'n' any) compiled into the
// scopes, each replacing what its scope held; read receives how many. Text after the last
// value read fails unless trailing is allowed; end, when given, receives where it starts.
bool readParameterValues(MExecContextInfo* info, const char* text, const char* types, MInstructionScope* const* scopes,
                         int& read, bool allowTrailing, const char** end = nullptr);

// The values of the section's key (prefix and name joined) into the scopes; a key that is
// absent keeps what the scopes hold. At least minimum values, and nothing after the last.
bool readKeyValues(MExecContextInfo* info, MTextFile* file, const char* prefix, const char* name, const char* types,
                   MInstructionScope* const* scopes, int minimum);

// A key of a parameter record: its name, the letters of its values and the scopes they fill.
struct MParameterKey
{
    const char* name;
    const char* types;
    MInstructionScope* scopes[3];
};

// Each key in turn (readKeyValues with the prefix); a key given with fewer values than its
// letters fails when every value is required.
bool readParameterKeys(MExecContextInfo* info, MTextFile* file, const char* prefix, const MParameterKey* keys,
                       int count, bool everyValue = false);
template <int N>
bool readParameterKeys(MExecContextInfo* info, MTextFile* file, const char* prefix, const MParameterKey (&keys)[N],
                       bool everyValue = false)
{
    return readParameterKeys(info, file, prefix, keys, N, everyValue);
}

// Position types of Helper, Explod and Projectile: p1 0, front 1, back 2, left 3, right 4,
// p2 5, none -1.
enum PositionType : int {
    PosTypeNone = -1,
    PosTypeP1 = 0,
    PosTypeFront = 1,
    PosTypeBack = 2,
    PosTypeLeft = 3,
    PosTypeRight = 4,
    PosTypeP2 = 5,
    PosTypeInvalid = -2
};

// The position type of a "postype" value by its first character; PosTypeInvalid after
// reporting "Illegal postype: %s\n".
int parsePositionType(const char* value);

} // namespace Engine
