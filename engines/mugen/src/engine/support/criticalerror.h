#pragma once

#include "mugenglobal.h"

namespace Engine {

// The last error of the platform layer: 0 none, 1 fonts, 2 sound, 3 graphics, 4 video mode.
extern int g_errorCode;
// The last detailed error message, written by the loaders, the compiler and the evaluator.
extern char g_lastError[512];

// Ends the running emulator step: builds the report of what went wrong (error code, last
// error, out-of-memory flag), logs it, then throws the C string "Exit with an error.\n",
// which the emulator object catches and turns into its exception signal.
[[noreturn]] void criticalError();

} // namespace Engine
