#pragma once

#include "engine/states/minstructionscope.h"
#include "engine/support/mgroupedmap.h"

namespace Engine {

class MExecContextInfo;
class MTextFile;

// The trigger lines of one controller: "triggerall" lines under group -1 and the lines of
// "trigger1", "trigger2", ... under groups 0, 1, ..., compiled once and kept with their
// source line numbers. Plain data owned by its controller, released by destroy().
struct MTriggerLines
{
    MGroupedMap<MInstructionScope>* lines;
    // One entry per map slot plus a last 0.
    int* sourceLines;
    int lineCount;

    void clear()
    {
        lines = nullptr;
        sourceLines = nullptr;
        lineCount = 0;
    }
    // Compiles the lines of the reader's current section; false on the first failure.
    bool parse(MExecContextInfo* info, MTextFile* file);
    // Every triggerall line and every line of at least one group, with short-circuit;
    // noLines is the result without lines.
    bool execute(const MInstructionScope::ExecContext& context, const MLineInfo* line, bool noLines) const;
    // Evaluates one stored line as a trigger line: true, false or the malformed report.
    static bool lineHolds(const MInstructionScope& scope, const MInstructionScope::ExecContext& context,
                          const MLineInfo* line);
    void destroy();
};

} // namespace Engine
