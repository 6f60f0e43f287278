/*
 * Gives each controller a time and then, by type, one integer value, separate x and y floats, or
 * three floats under the same value key.
 */
#include "bgctrlgroup.h"

#include "parser/mdescriptorids.h"
#include "parser/mparaminfo.h"

using namespace MDescriptorIds;

BGCtrlGroup::BGCtrlGroup(Type type)
{
    params.insert(Key::Time, &MParamInfo::timeParam);
    switch (type) {
    case ValueType:
        params.insert(Key::Value, &MParamInfo::intParam);
        break;
    case PositionType:
        params.insert(Key::X, &MParamInfo::floatParam);
        params.insert(Key::Y, &MParamInfo::floatParam);
        break;
    case SineType:
        params.insert(Key::Value, &MParamInfo::float3Param);
        break;
    }
}
