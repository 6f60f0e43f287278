/*
 * Registers the sprite entry as a file and the debug entry as an integer.
 */
#include "bgdefgroup.h"

#include "parser/mdescriptorids.h"
#include "parser/mparaminfo.h"

BGDefGroup::BGDefGroup()
{
    params.insert(MDescriptorIds::Key::Spr, &MParamInfo::fileParam);
    params.insert(MDescriptorIds::Key::DebugBG, &MParamInfo::intParam);
}
