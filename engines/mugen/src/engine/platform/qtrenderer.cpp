#include "qtrenderer.h"

#include <QImage>

#include <cstring>

namespace Engine {

void QtRenderer::parallax(QImage& image, float texScaleTop, float texScaleBottom, float texOffsetTop,
                          float texOffsetBottom, float topScale, float topAnchor)
{
    if (texScaleTop == 1 && texScaleBottom == 1 && texOffsetTop == 0 && texOffsetBottom == 0 && topScale == 1
        && topAnchor == 0.5f)
        return;
    if (image.isNull() || image.depth() % 8 != 0)
        return;
    // Single precision throughout, as the engine computes it.
    const float a = texScaleTop > 0 ? texScaleTop : 1.0f;
    const float b = texScaleBottom > 0 ? texScaleBottom : 1.0f;
    const float base = -(topScale - 1) * topAnchor;
    const float r = a / b * topScale;
    const float topLeft = (1 - a - 2 * texOffsetTop) * 0.5f * topScale + base;
    const float topRight = (a + 1 - 2 * texOffsetTop) * 0.5f * topScale + base;
    const float bottomLeft = (1 - b - 2 * texOffsetBottom) * 0.5f * r;
    const float bottomRight = (b + 1 - 2 * texOffsetBottom) * 0.5f * r;

    QImage warped(image.size(), image.format());
    if (image.format() == QImage::Format_Indexed8)
        warped.setColorTable(image.colorTable());
    const int w = image.width();
    const int h = image.height();
    const int bytes = image.depth() / 8;
    for (int y = 0; y < h; ++y) {
        const float v = float(y) / float(h);
        const float q = 1 + (r - 1) * v;
        const float left = topLeft + (bottomLeft - topLeft) * v;
        const float span = (topRight - topLeft) + ((bottomRight - bottomLeft) - (topRight - topLeft)) * v;
        int sy = int(float(h) * v) % h;
        if (sy < 0)
            sy += h;
        const uchar* from = image.constScanLine(sy);
        uchar* to = warped.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) / float(w) * span + left) / q;
            int sx = int(float(w) * u) % w;
            if (sx < 0)
                sx += w;
            std::memcpy(to + x * bytes, from + sx * bytes, size_t(bytes));
        }
    }
    image = warped;
}

} // namespace Engine
