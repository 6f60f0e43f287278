#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"
#include "engine/platform/mgeometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class MAnimationState;

// Releases an element's animation state.
struct MAnimationStateRelease
{
    void operator()(MAnimationState* state) const;
};

// One element of a background definition: a sprite, an animation, a parallax floor or a
// dummy, with its placement and motion. Lives in its definition's element map.
struct MBG
{
    enum Type : std::int32_t { Normal = 0, Parallax = 1, H = 2, Anim = 3, Dummy = 10 };

    MBG() = default;
    MBG(MBG&&) = default;
    MBG& operator=(MBG&&) = default;

    // Whether the element plays an action.
    bool playsAction() const { return animState && actionNo != -1; }

    MWatched<std::int32_t> type{Normal};
    MPointF start;
    MPointF scaleStart{1, 1};
    // Camera-follow factors.
    MPointF delta{1, 1};
    // Applied as the definition's time times the velocity.
    MPointF velocity;
    // Scale change per unit of position.
    MPointF scaleDelta;
    // Share of the camera zoom that applies.
    float zoomDelta = 1;
    // Per axis: 0 none, 1 endless, n > 1 that many copies.
    MPoint tile;
    MPointF tileSpacing;
    // Of the sprite; for parallax the width is the top width.
    MPointF spriteSize;
    MRect window;
    MPointF windowDelta;
    // parseBlend's kind; -2 without "trans".
    std::int32_t trans = -2;
    std::int32_t alphaSource = 256;
    std::int32_t alphaDest = 0;
    // 0 behind, 1 in front.
    std::int32_t layerNo = 0;
    // Scale of the screen the definition is drawn on.
    MPointF drawScale{1, 1};
    // Computed by update.
    MPointF screenPos;
    MPointF scale;
    MRectF screenWindow;
    float yScaleStart = 0;
    float yScaleFactor = 1;
    float yScaleDelta = 1;
    float topWidth = 0;
    float bottomWidth = 0;
    float widthRatio = 1;
    MWatched<std::int32_t> id{0};
    MWatched<bool> enabled{true};
    MWatched<bool> visible{true};
    bool windowOn = false;
    // From "window" rather than "maskwindow".
    bool absoluteWindow = false;
    // Moved by controllers and ctrlVelocity.
    MWatched<float> positionX{0};
    MWatched<float> positionY{0};
    MPointF ctrlVelocity;
    // Follows the last unlinked element before it.
    std::int32_t positionLink = 0;
    MPointF sinAmplitude;
    MPointF sinPeriod;
    MPointF sinPhase;
    MWatched<float> sinTimeX{0};
    MWatched<float> sinTimeY{0};
    std::unique_ptr<MAnimationState, MAnimationStateRelease> animState;
    std::int32_t actionNo = -1;
    // Slot of the sprite in the definition's sprites.
    std::int32_t spriteIndex = -1;
    // Colour 0 is transparent.
    bool mask = false;
    // The parallax widths came from "width" or "paralwidth".
    bool widthGiven = false;
    // False when they came from "paralwidth".
    bool centeredWarp = true;
    // Added to the sprite's axis y in the parallax warp.
    std::uint8_t parallaxAxisAdjust = 0;
    // velocity + ctrlVelocity, for display.
    MWatched<float> totalVelocityX{0};
    MWatched<float> totalVelocityY{0};
    // The section name after the prefix; the head of its debugger copies (it never changes).
    std::string name;
    MDebugDataValue nameHead;
};

} // namespace Engine
