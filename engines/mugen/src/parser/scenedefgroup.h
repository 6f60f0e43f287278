#pragma once

#include "mugenglobal.h"

#include "parser/mgroupinfo.h"

// The parameters of a storyboard's scene definition, for when the descriptor has none.
class SceneDefGroup : public MGroupInfo
{
public:
    SceneDefGroup();
};
