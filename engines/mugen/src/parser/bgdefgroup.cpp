#include "bgdefgroup.h"

#include "parser/mparaminfo.h"

BGDefGroup::BGDefGroup()
{
    params.insert(76, &MParamInfo::fileParam); // spr
    params.insert(103, &MParamInfo::intParam); // debugbg
}
