#pragma once

#include <QtGlobal>

// Flag values parallel to a string of flag letters.
struct MHitFlags
{
    quint32 value;

    // "MHLAFD+-"
    static const char hitLetters[];
    static const MHitFlags hitValues[8];
    // "MHLA"
    static const char guardLetters[];
    static const MHitFlags guardValues[4];
};
