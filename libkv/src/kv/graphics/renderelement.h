/*
 * Gives fixed numbers to the hit-test results of a graphics view, from the bare view at 0 to the
 * last sizing handle at 25; as the values are written out, reordering the lines changes no number.
 */
#pragma once

namespace KV {

// The part of a graphics view under a point.
enum RenderElement : int {
    ViewElement = 0,
    SpriteElement = 1,
    MainCrossElement = 2,
    SecondaryCrossElement = 3,
    ExtraCrossElement = 4,
    HorizontalGuideElement = 5,
    VerticalGuideElement = 6,
    ScalerTopLeft = 7,
    ScalerTop = 8,
    ScalerLeft = 9,
    ScalerTopRight = 10,
    ScalerBottomLeft = 11,
    ScalerBottom = 12,
    ScalerBottomRight = 13,
    ScalerRight = 14,
    ContactBoxElement = 15,
    DepthSizerBottomLeft = 16,
    DepthSizerTopRight = 17,
    SizerTopLeft = 18,
    SizerTop = 19,
    SizerLeft = 20,
    SizerTopRight = 21,
    SizerBottomLeft = 22,
    SizerBottom = 23,
    SizerBottomRight = 24,
    SizerRight = 25,
};

} // namespace KV
