#include "timeline.h"

namespace KV {

TimeLine::~TimeLine() = default;

} // namespace KV
