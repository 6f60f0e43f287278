#pragma once

#include "mugenglobal.h"

#include <cstdarg>

namespace KV {
class Emulator;
}

namespace Engine {

class MErrorClipboard;

// The emulator object that shows the log; null while none runs. The emulator object sets it
// for its lifetime.
extern KV::Emulator* g_emulator;

// The emulator's log: leveled printf-style messages kept in a ring of the last 64 lines and
// passed to the emulator object's output. Levels: 1 progress, 3 content errors, 5 warnings
// that loading survives, 7 details; every level in use passes.
class MLogger
{
public:
    static void log(unsigned level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void vaLog(unsigned level, const char* format, va_list arguments)
        __attribute__((format(printf, 2, 0)));
    // At level 1.
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Into the given ring only (nothing when it is null): no level, no output to the emulator.
    static void log(MErrorClipboard* ring, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void vaLog(MErrorClipboard* ring, const char* format, va_list arguments)
        __attribute__((format(printf, 2, 0)));
    // The log ring; null when it could not be made.
    static MErrorClipboard* clipboard();

    MLogger(unsigned level, MErrorClipboard* clipboard, bool ownsClipboard);
    ~MLogger();
    MLogger(const MLogger&) = delete;
    MLogger& operator=(const MLogger&) = delete;

private:
    unsigned m_level;
    MErrorClipboard* m_clipboard;
    bool m_ownsClipboard;
};

} // namespace Engine
