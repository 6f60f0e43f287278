/*
 * Defines the interface's virtual destructor out of line, inside the library.
 */
#include "renderwidgetbase.h"

namespace KV {

RenderWidgetBase::~RenderWidgetBase() = default;

} // namespace KV
