#pragma once

#include "kv/kvglobal.h"

class QAbstractItemView;

namespace KV {

// Deletes the selection models that earlier models of `view` (and of its headers) left
// behind: a view keeps each one it made as its child when it is given another model, so a
// view that follows the current project would gather one per switch.
KV_EXPORT void dropStaleSelections(QAbstractItemView* view);

} // namespace KV
