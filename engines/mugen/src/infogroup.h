#pragma once

#include "mcodefile.h"
#include "mgroupinfo.h"

// The parameters of the information block of a file kind, for when the descriptor has
// none.
class KV_EXPORT InfoGroup : public MGroupInfo
{
public:
    explicit InfoGroup(MCodeFile::FileType kind);
};
