#pragma once

#include "mugenglobal.h"

#include "parser/mgroupinfo.h"

// The parameters of a background definition, for when the descriptor has none.
class BGDefGroup : public MGroupInfo
{
public:
    BGDefGroup();
};
