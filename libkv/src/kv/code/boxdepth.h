#pragma once

#include <QPair>

namespace KV {

// The two depth values of a contact box (first, second); (0, 0) when its line has none.
using BoxDepth = QPair<qint32, qint32>;

} // namespace KV
