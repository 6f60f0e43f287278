#include "progressstats.h"

namespace KV {

ProgressStats::~ProgressStats() = default;

} // namespace KV
