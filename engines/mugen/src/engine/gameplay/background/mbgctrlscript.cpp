/*
 * Runs the state-language part of a background controller. Parsing stores the trigger lines and
 * ModifyBG data; on a tick, allows() consults the triggers, evaluate() computes the values once
 * into m_values, and apply() writes them to one element at a time. evaluate() must therefore come
 * before apply().
 */
#include "mbgctrlscript.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/background/mbgctrl.h"
#include "engine/support/mlogger.h"

namespace Engine {

MBGCtrlScript::~MBGCtrlScript()
{
    m_triggers.destroy();
    if (m_modifyBG)
        m_modifyBG->release();
}

bool MBGCtrlScript::parseTriggers(MExecContextInfo* context, MTextFile* text)
{
    return m_triggers.parse(context, text);
}

bool MBGCtrlScript::parseModifyBG(MExecContextInfo* context, MTextFile* text)
{
    if (m_modifyBG)
        m_modifyBG->release();
    // A failed parse leaves null here, which turns evaluate() and apply() into no-ops.
    m_modifyBG = MModifyBGController::parse(context, text);
    return m_modifyBG != nullptr;
}

bool MBGCtrlScript::allows(MBGCtrl& controller) const
{
    // The controller travels as the context's untyped object; bgWarning casts it back, so nothing
    // but an MBGCtrl may be passed with that sink.
    const MInstructionScope::ExecContext context{&controller, 0, bgWarning};
    return m_triggers.execute(context, nullptr, true);
}

void MBGCtrlScript::evaluate(MBGCtrl& controller)
{
    if (!m_modifyBG)
        return;
    const MInstructionScope::ExecContext context{&controller, 0, bgWarning};
    m_modifyBG->execute(context, nullptr, m_values);
}

void MBGCtrlScript::apply(const MBGDef& definition, MBG& element) const
{
    if (m_modifyBG)
        MModifyBGController::applyInfo(&definition, &element, m_values);
}

void bgWarning(const MInstructionScope::ExecContext& context, const char* text)
{
    const auto* controller = static_cast<const MBGCtrl*>(context.object);
    // Without a game system the line is logged with a null ring and tick 0.
    MLogger::log(g_system ? g_system->errorRing : nullptr, "%-4i: Warning: BGCtrl %s: %s\n",
                 g_system ? g_system->gameTick : 0, controller->name.c_str(), text);
}

} // namespace Engine
