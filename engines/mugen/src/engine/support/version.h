#pragma once

#include "mugenglobal.h"

namespace Engine {

// Packed engine versions, compared as unsigned numbers: 0 none; dates up to 0xFFFFFF;
// "a.bc" as a << 24 | b << 16 | c << 8 ("1.0" is 0x01000000); "velX.Y.Z", this emulator's
// own, as 0xE0000000 | X << 16 | Y << 8 | Z. A null text or one of no form gives 0.
unsigned parseVersion(const char* text);
// The same without the emulator's own form and without the upper bounds of dates and
// numbers, for version dates.
unsigned parseVersionDate(const char* text);

} // namespace Engine
