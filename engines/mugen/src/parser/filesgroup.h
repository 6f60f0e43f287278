#pragma once

#include "parser/mcodefile.h"
#include "parser/mgroupinfo.h"

// The parameters of the files block of a character, screenpack or fight screen, for when
// the descriptor has none; empty for other kinds.
class FilesGroup : public MGroupInfo
{
public:
    explicit FilesGroup(MCodeFile::FileType kind);
};
