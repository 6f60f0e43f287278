#include "mbgctrlscript.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/background/mbgctrl.h"
#include "engine/support/mlogger.h"

namespace Engine {

MBGCtrlScript::~MBGCtrlScript()
{
    m_triggers.destroy();
}

bool MBGCtrlScript::parseTriggers(MExecContextInfo* context, MTextFile* text)
{
    return m_triggers.parse(context, text);
}

bool MBGCtrlScript::parseModifyBG(MExecContextInfo*, MTextFile*)
{
    return false;
}

bool MBGCtrlScript::allows(MBGCtrl& controller) const
{
    const MInstructionScope::ExecContext context{&controller, 0, bgWarning};
    return m_triggers.execute(context, nullptr, true);
}

void MBGCtrlScript::evaluate(MBGDef&) {}

void MBGCtrlScript::apply(const MBGDef&, MBG&) const {}

void bgWarning(const MInstructionScope::ExecContext& context, const char* text)
{
    const auto* controller = static_cast<const MBGCtrl*>(context.object);
    MLogger::log(g_system ? g_system->errorRing : nullptr, "%-4i: Warning: BGCtrl %s: %s\n",
                 g_system ? g_system->gameTick : 0, controller->name.c_str(), text);
}

} // namespace Engine
