#pragma once

#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "parser/mgroupinfo.h"

// The parameters of a background element of a type, in the form of an engine version
// (the "trans" values differ from version 1.0 on), for when the descriptor has none.
class BGGroup : public MGroupInfo
{
public:
    BGGroup(MDescriptorIds::Element::Type type, MCodeFile::Version version);
};
