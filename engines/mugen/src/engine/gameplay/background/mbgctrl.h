#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"
#include "engine/gameplay/background/mbgctrlscript.h"

#include <cstdint>
#include <string>

namespace Engine {

// One background controller: what it does to which elements, and when.
struct MBGCtrl
{
    enum Type : std::int32_t {
        Null = 0,
        Visible = 1,
        Enable = 2,
        PosSet = 3,
        VelSet = 4,
        PosAdd = 5,
        VelAdd = 6,
        Anim = 8,
        SinX = 11,
        SinY = 12,
        ModifyBG = 16,
        Dummy = 20,
    };
    static constexpr int MaxIds = 10;

    // True when the bits of the value are not the not-given marker.
    static bool isGiven(float value);
    static float notGiven();
    // Whether the controller acts on elements of that id.
    bool actsOn(int elementId) const;

    // Element ids ended by -1; a first -1 means every element.
    MWatched<std::int32_t> ctrlIds[MaxIds + 1] = {-1};
    std::int32_t eventId = -1;
    MWatched<std::int32_t> type{Null};
    // The section name after the prefix; the head of its debugger copies (it never changes).
    std::string name;
    MDebugDataValue nameHead;
    MWatched<std::int32_t> startTime{0};
    MWatched<std::int32_t> endTime{0};
    // -1: the clock never wraps.
    MWatched<std::int32_t> loopTime{-1};
    MWatched<std::int32_t> time{0};
    // Of Visible, Enable and Anim.
    std::int32_t value = 0;
    // x and y of the position and velocity kinds; amplitude, period and phase of SinX and SinY.
    float values[3] = {};
    // The state-language parts: ModifyBG data and trigger lines.
    MBGCtrlScript script;
};

} // namespace Engine
