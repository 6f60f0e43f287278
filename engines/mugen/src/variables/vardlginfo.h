#pragma once

#include <QtGlobal>

// The options of a variable log.
struct VarDlgInfo
{
    // 0: the state number, 1: the state name, 2: the whole display name.
    quint8 format = 0;
    bool onlyUsed = true;
    bool commaSeparated = true;
    bool integers = true;
    bool floats = true;
};
