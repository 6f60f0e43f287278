#pragma once

#include "mugenglobal.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;
struct MBG;
class MBGDef;

// The state-language side of a background controller: its ModifyBG data and its trigger
// lines, read only when the definition is read with an execution context. The calls into
// the state language sit here; until its ModifyBG reader and trigger lines are built no
// data is read, so ModifyBG controllers fail to read and controllers have no trigger lines.
class MBGCtrlScript
{
public:
    // Reads the trigger lines of the text's current section and, for a ModifyBG controller,
    // its data; false when the ModifyBG data cannot be read.
    bool parse(MExecContextInfo* context, MTextFile* text, bool modifyBG);
    // Whether the trigger lines let the controller act this tick (true without lines).
    bool allows(MBGDef& definition) const;
    // Evaluates the ModifyBG data for this tick; then apply writes them into each element.
    void evaluate(MBGDef& definition);
    void apply(const MBGDef& definition, MBG& element) const;
};

} // namespace Engine
