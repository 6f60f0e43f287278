#pragma once

#include "mugenglobal.h"

namespace Engine {

// The position (0 to 31) of the single set bit of a power of two; meaningless otherwise.
unsigned bitPosition(unsigned value);

} // namespace Engine
