#include "bgctrlgroup.h"

#include "parser/mparaminfo.h"

BGCtrlGroup::BGCtrlGroup(Type type)
{
    params.insert(55, &MParamInfo::timeParam); // time
    switch (type) {
    case ValueType:
        params.insert(128, &MParamInfo::intParam); // value
        break;
    case PositionType:
        params.insert(129, &MParamInfo::floatParam); // x
        params.insert(130, &MParamInfo::floatParam); // y
        break;
    case SineType:
        params.insert(128, &MParamInfo::float3Param); // value
        break;
    }
}
