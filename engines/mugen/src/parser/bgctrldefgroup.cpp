#include "bgctrldefgroup.h"

#include "parser/mparaminfo.h"

BGCtrlDefGroup::BGCtrlDefGroup()
{
    params.insert(127, &MParamInfo::intParam);   // looptime
    params.insert(56, &MParamInfo::ctrlIDParam); // ctrlid
}
