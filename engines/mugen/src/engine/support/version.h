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

// The versions whose rules differ: 1.0, 1.1, and the emulator's own from vel 0.1.0 on.
constexpr unsigned Version10 = 0x01000000u;
constexpr unsigned Version11 = 0x01010000u;
constexpr unsigned VersionVel = 0xE0000000u;
constexpr unsigned VersionVel010 = 0xE0000100u;

} // namespace Engine
