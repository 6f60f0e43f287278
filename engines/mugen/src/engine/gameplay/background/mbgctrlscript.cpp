#include "mbgctrlscript.h"

namespace Engine {

bool MBGCtrlScript::parse(MExecContextInfo*, MTextFile*, bool modifyBG)
{
    return !modifyBG;
}

bool MBGCtrlScript::allows(MBGDef&) const
{
    return true;
}

void MBGCtrlScript::evaluate(MBGDef&) {}

void MBGCtrlScript::apply(const MBGDef&, MBG&) const {}

} // namespace Engine
