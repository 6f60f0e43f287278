/*
 * Formats printf-style messages into a stack buffer and passes them to the shared s_logger or to a
 * ring named by the caller. Shared messages must pass the level limit, then go to the logger's
 * clipboard and, while g_emulator is set, out through its outputString signal. Messages for a
 * named ring go to that ring alone, with no level check.
 */
#include "mlogger.h"

#include "engine/support/merrorclipboard.h"

#include "kv/engineapi/emulator.h"

#include <QString>

#include <cstdio>

namespace Engine {

KV::Emulator* g_emulator = nullptr;

namespace {

// At most 8094 characters of a message are kept.
constexpr int MessageSize = 8095;

// Levels 0 to 9 pass. A row holds 8095 characters, so the longest kept message fits into one if it
// starts there.
MLogger s_logger(9, MErrorClipboard::create(64, 8096, false), true);

} // namespace

MLogger::MLogger(unsigned level, MErrorClipboard* clipboard, bool ownsClipboard)
    : m_level(level), m_clipboard(clipboard), m_ownsClipboard(ownsClipboard)
{
}

MLogger::~MLogger()
{
    if (m_ownsClipboard && m_clipboard)
        m_clipboard->release();
}

MErrorClipboard* MLogger::clipboard()
{
    return s_logger.m_clipboard;
}

void MLogger::vaLog(unsigned level, const char* format, va_list arguments)
{
    if (level > s_logger.m_level)
        return;
    char message[MessageSize];
    std::vsnprintf(message, sizeof message, format, arguments);
    // No newline is added, so a message without one is continued by the next.
    if (s_logger.m_clipboard)
        s_logger.m_clipboard->append(message);
    if (g_emulator)
        emit g_emulator->outputString(QString::fromLatin1(message));
}

void MLogger::log(unsigned level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vaLog(level, format, arguments);
    va_end(arguments);
}

void MLogger::log(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vaLog(1, format, arguments);
    va_end(arguments);
}

void MLogger::vaLog(MErrorClipboard* ring, const char* format, va_list arguments)
{
    if (!ring)
        return;
    char message[MessageSize];
    std::vsnprintf(message, sizeof message, format, arguments);
    ring->append(message);
}

void MLogger::log(MErrorClipboard* ring, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vaLog(ring, format, arguments);
    va_end(arguments);
}

} // namespace Engine
