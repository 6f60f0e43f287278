#pragma once

#include "parser/mgroupinfo.h"
#include "mugenglobal.h"

// The parameters of a background-controller definition, for when the descriptor has none.
class BGCtrlDefGroup : public MGroupInfo
{
public:
    BGCtrlDefGroup();
};
