#pragma once

#include "engine/states/minstructionscope.h"

#include <cstdint>

namespace Engine {

class MExecContextInfo;
class MTextFile;
class MBGDef;
struct MBG;

// ModifyBG: a stage's background controller, or a character's state controller. Every field
// is a compiled expression except the transparency mode; a field whose key was left out
// holds the not-given marker (the int -2147483648 or the all-ones float).
class MModifyBGController
{
public:
    static constexpr std::int32_t NotGiven = INT32_MIN;

    // One tick's values, in the record's order.
    struct Info
    {
        std::int32_t id, enabled, visible;
        float pos[2], start[2], delta[2], velocity[2], scaleStart[2], scaleDelta[2], zoomDelta;
        std::int32_t tile[2];
        float tileSpacing[2], windowDelta[2];
        std::int32_t transMode, alpha[2], layerNo;
        float yScaleStart, yScaleDelta;
        std::int32_t positionLink;
        float sinX[3], sinY[3];
        std::int32_t actionNo, spriteNo[2], mask;

        // A float whose key was left out.
        static bool isGiven(float value);
    };

    MModifyBGController();
    // A new record read from the file's current section, or null; info is the character's
    // or the stage's compile context.
    static MModifyBGController* parse(MExecContextInfo* info, MTextFile* file);
    void execute(const MInstructionScope::ExecContext& context, const MLineInfo* line, Info& out) const;
    static void applyInfo(const MBGDef* def, MBG* element, const Info& info);
    void destroy();
    // destroy() and frees the record.
    void release();

    MInstructionScope id;
    MInstructionScope enabled;
    MInstructionScope visible;
    MInstructionScope pos[2];
    MInstructionScope start[2];
    MInstructionScope delta[2];
    MInstructionScope velocity[2];
    MInstructionScope scaleStart[2];
    MInstructionScope scaleDelta[2];
    MInstructionScope zoomDelta;
    MInstructionScope tile[2];
    MInstructionScope tileSpacing[2];
    MInstructionScope windowDelta[2];
    int transMode;
    MInstructionScope alpha[2];
    MInstructionScope layerNo;
    MInstructionScope yScaleStart;
    MInstructionScope yScaleDelta;
    MInstructionScope positionLink;
    MInstructionScope sinX[3];
    MInstructionScope sinY[3];
    MInstructionScope actionNo;
    MInstructionScope spriteNo[2];
    MInstructionScope mask;

private:
    bool read(MExecContextInfo* info, MTextFile* file);
};

} // namespace Engine
