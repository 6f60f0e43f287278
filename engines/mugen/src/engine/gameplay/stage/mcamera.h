#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"
#include "engine/platform/mgeometry.h"

#include <cstdint>

namespace Engine {

class MPlayerList;
class MStage;

// The size of the game screen the camera works for.
struct MScreenSize
{
    double width;
    double height;
    double centerX;
};

// A Zoom controller's request of the current frame.
struct MZoomRequest
{
    bool active;
    MPointF pos;
    float scale;
    float lag;
};

// The fight camera: follows the players within the stage's limits, works out the zoom and
// the stage cut, eases a Zoom request and converts between stage and screen space. All
// values are game pixels (stage units times the stage's scale).
class MCamera
{
public:
    // The camera at the stage's start, as a round begins.
    void reset(const MStage& stage, const MScreenSize& screen);
    // One step after the players moved; roundTicks 1 or less computes only the cut.
    void follow(const MStage& stage, const MPlayerList& players, const MScreenSize& screen, int roundTicks,
                int roundState);
    // The stage rows that do not fit on the screen, split into a top and a bottom cut.
    void calculateCut(const MStage& stage, const MScreenSize& screen);
    void updateZoom(const MZoomRequest& request);
    void stageToScreen(const MStage& stage, const MScreenSize& screen, MPointF& p) const;
    void screenToStage(const MStage& stage, const MScreenSize& screen, MPointF& p) const;

    MWatched<std::int32_t> groundY;
    std::int32_t baseGroundY = 0;
    MWatched<float> cameraX;
    MWatched<float> cameraY;
    float viewLeft = 0;
    float viewRight = 0;
    float targetLeft = 0;
    float targetRight = 0;
    float targetY = 0;
    std::int32_t screenOffsetY = 0;
    std::int32_t shakeOffset = 0;
    std::int32_t cutTop = 0;
    std::int32_t cutBottom = 0;
    float zoom = 1;
    float appliedZoom = 1;
    float zoomLeft = 0;
    float zoomRight = 0;
    MPointF zoomOffset;

private:
    struct Extremes;
    struct Limits;

    void targetVertically(const MStage& stage, const Extremes& e, const MScreenSize& screen, double k, Limits& l,
                          float& ty, double& reference);
    void targetHorizontally(const Extremes& e, const Limits& l, float tension);
    void moveEdges(float stepL, float stepR, int roundTicks, const Limits& l);
    void moveVertically(const MStage& stage, const MScreenSize& screen, double k);
};

} // namespace Engine
