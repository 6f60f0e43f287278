#include "basicdebugger.h"

namespace KV {

BasicDebugger::Breakpoint::~Breakpoint() = default;

} // namespace KV
