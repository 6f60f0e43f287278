#pragma once

#include "parser/mgroupinfo.h"
#include "mugenglobal.h"

// The parameters of a background definition, for when the descriptor has none.
class BGDefGroup : public MGroupInfo
{
public:
    BGDefGroup();
};
