#pragma once

#include "kv/kvglobal.h"

#include <QString>

namespace KV {

// One problem of a file. A default-made message is the empty message (type All, line 0,
// column 0, no text) that lookups give for a row that does not exist.
struct KV_EXPORT Message
{
    enum Type {
        Error = 0,
        Warning = 1,
        Information = 2,
        All = 3, // every type, in counts, lookups and filters
    };

    Type type = All;
    unsigned line = 0;   // counted from 0
    unsigned column = 0; // position within the line
    QString text;
};

} // namespace KV
