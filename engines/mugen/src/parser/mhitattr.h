#pragma once

#include <QMetaType>

// A hit attribute: byte 0 the state types (S 1, C 2, A 4; 0 makes the value invalid), then
// up to twelve attribute codes in the order written (class N 1, S 2, H 4, A 8 plus kind
// A 16, P 32, T 64), 0 for an unused slot.
struct MHitAttr
{
    unsigned char bytes[13] = {};
};
Q_DECLARE_METATYPE(MHitAttr)
