#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

// The transparency kinds of setBlend: none, add, subtract, add with weights out of 256.
using MTrans = int;

// The transform and blend of one sprite draw, combined from parent to child.
struct MRenderPacket
{
    // Bits of `flags` a parent imposes on a child; bit 10 draws with the flipped projection.
    enum Flag : std::uint32_t {
        Position = 1u << 0,
        Flip = 1u << 1,
        OuterFlip = 1u << 2,
        InnerScale = 1u << 3,
        OuterScale = 1u << 4,
        Angles = 1u << 5,
        ShearX = 1u << 6,
        ShearY = 1u << 7,
        Blend = 1u << 8,
        Perspective = 1u << 9,
        FlippedProjection = 1u << 10,
    };

    float topScale = 1;
    float topAnchor = 0.5f;
    float posX = 0;
    float posY = 0;
    float scaleX = 1;
    float scaleY = 1;
    std::int32_t flip = 0;
    std::int32_t outerFlip = 0;
    float outerScaleX = 1;
    float outerScaleY = 1;
    float shearX = 0;
    float shearY = 0;
    float angleX = 0;
    float angleY = 0;
    float angleZ = 0;
    float texScaleTop = 1;
    float texScaleBottom = 1;
    float texOffsetTop = 0;
    float texOffsetBottom = 0;
    bool mask = true;
    float srcAlpha = 1;
    float dstAlpha = 0;
    std::int32_t trans = 0;
    std::uint32_t flags = 0;

    // Takes what the parent's flag bits 0-9 impose, and marks those bits here too.
    void combine(const MRenderPacket& parent);
    // Carries this position into the parent's frame (its scales and flips); flags stay.
    void combineFlipAndScaleOnPos(const MRenderPacket& parent);
    // Negative scales become positive with the flip toggled; marks both flip bits.
    void flipNegativeScale();
    // An unknown kind leaves the packet as it is.
    void setBlend(MTrans kind, unsigned short source, unsigned short destination);
};

} // namespace Engine
