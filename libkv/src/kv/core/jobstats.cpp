#include "jobstats.h"

namespace KV {

JobStats::~JobStats() = default;

} // namespace KV
