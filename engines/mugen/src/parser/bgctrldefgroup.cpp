/*
 * Accepts two parameters: an integer loop time and a controller id.
 */
#include "bgctrldefgroup.h"

#include "parser/mdescriptorids.h"
#include "parser/mparaminfo.h"

BGCtrlDefGroup::BGCtrlDefGroup()
{
    params.insert(MDescriptorIds::Key::LoopTime, &MParamInfo::intParam);
    params.insert(MDescriptorIds::Key::CtrlId, &MParamInfo::ctrlIDParam);
}
