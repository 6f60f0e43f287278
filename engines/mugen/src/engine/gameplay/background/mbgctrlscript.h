#pragma once

#include "mugenglobal.h"

#include "engine/states/minstructionscope.h"
#include "engine/states/mmodifybgcontroller.h"
#include "engine/states/mtriggerlines.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;
struct MBG;
struct MBGCtrl;
class MBGDef;

// The state-language side of a background controller: its trigger lines and its ModifyBG
// data, read only when the definition is read with an execution context.
class MBGCtrlScript
{
public:
    MBGCtrlScript() = default;
    ~MBGCtrlScript();
    MBGCtrlScript(const MBGCtrlScript&) = delete;
    MBGCtrlScript& operator=(const MBGCtrlScript&) = delete;

    // The trigger lines of the text's current section; false (reported by their compiler)
    // when one does not compile.
    bool parseTriggers(MExecContextInfo* context, MTextFile* text);
    // The ModifyBG data of the current section; false when they cannot be read.
    bool parseModifyBG(MExecContextInfo* context, MTextFile* text);
    // Whether the trigger lines let the controller act this tick (true without lines);
    // their warnings name the controller.
    bool allows(MBGCtrl& controller) const;
    // Evaluates the ModifyBG data for this tick; then apply writes them into each element.
    void evaluate(MBGCtrl& controller);
    void apply(const MBGDef& definition, MBG& element) const;

private:
    MTriggerLines m_triggers{};
    MModifyBGController* m_modifyBG = nullptr;
    MModifyBGController::Info m_values{};
};

// The warning sink of controller trigger lines: a line of the game's message ring.
void bgWarning(const MInstructionScope::ExecContext& context, const char* text);

} // namespace Engine
