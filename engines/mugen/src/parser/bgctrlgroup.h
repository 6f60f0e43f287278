#pragma once

#include "mugenglobal.h"

#include "parser/mgroupinfo.h"

// The parameters of a background controller, for when the descriptor has none.
class BGCtrlGroup : public MGroupInfo
{
public:
    enum Type {
        ValueType = 0,    // Anim, Visible, Enable: an integer value
        PositionType = 1, // VelSet, VelAdd, PosSet, PosAdd: x and y
        SineType = 2,     // SinX, SinY: three floats
    };

    explicit BGCtrlGroup(Type type);
};
