#pragma once

#include "mugenglobal.h"

class QImage;

namespace Engine {

// The emulator's QPainter renderer.
class QtRenderer
{
public:
    // Warps a perspective (parallax) layer in place, row by row: the top edge scaled by
    // texScaleTop and shifted by texOffsetTop, the bottom edge likewise, the top widened by
    // topScale around the fraction topAnchor of the width; columns and rows wrap. Neutral
    // values (1, 1, 0, 0, 1, 0.5) leave the image as it is; null images and depths that are
    // not whole bytes are left alone too.
    static void parallax(QImage& image, float texScaleTop, float texScaleBottom, float texOffsetTop,
                         float texOffsetBottom, float topScale, float topAnchor);
};

} // namespace Engine
