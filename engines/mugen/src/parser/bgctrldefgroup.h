#pragma once

#include "mugenglobal.h"

#include "parser/mgroupinfo.h"

// The parameters of a background-controller definition, for when the descriptor has none.
class BGCtrlDefGroup : public MGroupInfo
{
public:
    BGCtrlDefGroup();
};
