#pragma once

#include "parser/mgroupinfo.h"
#include "mugenglobal.h"

// The parameters of a storyboard's scene definition, for when the descriptor has none.
class SceneDefGroup : public MGroupInfo
{
public:
    SceneDefGroup();
};
