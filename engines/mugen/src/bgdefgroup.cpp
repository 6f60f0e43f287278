/*
 * Ties spr to the file parameter type, debugbg to the integer one.
 */
#include "bgdefgroup.h"

#include "mparaminfo.h"

BGDefGroup::BGDefGroup()
{
    params.insert(76, &MParamInfo::fileParam); // spr
    params.insert(103, &MParamInfo::intParam); // debugbg
}
