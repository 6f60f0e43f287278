#pragma once

#include "kv/kvglobal.h"

#include <QColor>

namespace KV {

// The colour of shading level `level` (0 the outermost, `count` the innermost range) of a
// block highlight with `count` levels over the base colour `base`: light bases darken
// towards the outside, dark ones lighten.
KV_EXPORT QColor blockShadingColor(const QColor& base, int level, int count);

} // namespace KV
