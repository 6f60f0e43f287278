#pragma once

#include "mugenglobal.h"

namespace Engine {

// The compile context of a character or of a stage's background definition: its version
// decides every version gate. The character data record is one.
class MExecContextInfo
{
public:
    enum Kind : unsigned { KindNone = 0, KindCharacter = 1 };
    unsigned kind = KindNone;
    double coordinateWidth = 320.0;
    double coordinateHeight = 240.0;
    unsigned versionDate = 0;
    unsigned version = 0;
    unsigned triggerLineExpressions = 0;
    unsigned compiledExpressions = 0;

    // The game's forced explod version when set, else the character's version.
    unsigned explodVersion() const;
    // A length in game units in the context's own units.
    double screenToLocal(double v) const;
    // The number of the command with that label (compared case-sensitively), or -1; a
    // context without commands knows none.
    virtual int commandNumber(const char* label) const;
    virtual ~MExecContextInfo() = default;
};

} // namespace Engine
