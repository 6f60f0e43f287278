/*
 * Computes one level's shade by shifting the base colour and blending between two shifted ends.
 */
#include "blockshading.h"

#include <QtGlobal>

namespace KV {

QColor blockShadingColor(const QColor& base, int level, int count)
{
    if (level == count)
        return base;
    const int step = base.value() >= 129 ? -15 : 20;
    // Channels are clamped to 0..255, so near black or white the shifts shrink.
    auto shifted = [&](int by) {
        return QColor(qBound(0, base.red() + by, 255), qBound(0, base.green() + by, 255),
                      qBound(0, base.blue() + by, 255));
    };
    const QColor a = shifted(2 * step);
    const QColor b = shifted(step);
    if (level == 0)
        return a;
    if (level == count - 1)
        return b;
    // Only reached with count > 2.
    const int f = level * (256 / (count - 2));
    // Weights are in 256ths: with count 4, level 1 has f = 128, halfway between `a` and `b`.
    auto blend = [f](int x, int y) { return (x * (256 - f) + y * f) / 256; };
    return QColor(blend(a.red(), b.red()), blend(a.green(), b.green()), blend(a.blue(), b.blue()));
}

} // namespace KV
