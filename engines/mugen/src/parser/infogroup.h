#pragma once

#include "parser/mcodefile.h"
#include "parser/mgroupinfo.h"

// The parameters of the information block of a file kind, for when the descriptor has
// none.
class InfoGroup : public MGroupInfo
{
public:
    explicit InfoGroup(MCodeFile::FileType kind);
};
