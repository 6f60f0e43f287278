/*
 * Gathers the recorded error state into one text report, logs it at level 1 and leaves by
 * throwing. The parts are added in order to one fixed buffer, and the helpers measure the text
 * already there before each addition, so the report stays within ReportSize.
 */
#include "criticalerror.h"

#include "engine/flow/mgamesystem.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"

#include <cstdio>
#include <cstring>

namespace Engine {

int g_errorCode = 0;
char g_lastError[512] = {};

namespace {

constexpr std::size_t ReportSize = 16384;
const char* const ExitText = "Exit with an error.\n";

const char* errorCodeText(int code)
{
    switch (code) {
    case 1:
        return "Can't load fonts";
    case 2:
        return "Can't init sound";
    case 3:
        return "Can't init graphics";
    case 4:
        return "Can't change video mode";
    default:
        return "Error not defined";
    }
}

// Appends a formatted part while at least 2 bytes are left, cut to the room left.
template <typename... Arguments>
void appendPart(char* report, const char* format, Arguments... arguments)
{
    const std::size_t length = std::strlen(report);
    if (ReportSize - length < 2)
        return;
    std::snprintf(report + length, ReportSize - length, format, arguments...);
}

void appendRing(char* report, const MErrorClipboard* ring, int last)
{
    const std::size_t length = std::strlen(report);
    if (ring && ReportSize - length >= 2)
        ring->dump(last, report, unsigned(ReportSize - length));
}

// The game's errors whole, then the log's last 21 lines unless the game keeps the log.
void appendGameRings(char* report)
{
    if (g_system->errorRing) {
        appendRing(report, g_system->errorRing, -1);
        appendPart(report, "%s", "\n");
    }
    appendPart(report, "%s", "Clipboard tail:\n");
    if (!g_system->logRing)
        appendRing(report, MLogger::clipboard(), 20);
}

} // namespace

void criticalError()
{
    // The buffer is static, which keeps 16 KB off the stack; it still holds the report of an
    // earlier call, so it is emptied first.
    static char report[ReportSize];
    report[0] = 0;
    if (g_errorCode != 0)
        appendPart(report, "Library (built in) message: %s.\n\n", errorCodeText(g_errorCode));
    if (g_lastError[0])
        appendPart(report, "Library error message: %.4095s\n\n", g_lastError);
    if (g_outOfMemoryFlag)
        appendPart(report, "%s", "Out of memory error.\n\n");
    appendPart(report, "%s", "Error detected.\n\n");
    if (g_system)
        appendGameRings(report);
    // The rings were copied before this call, so the report does not contain itself. The logger
    // cuts a message at 8094 characters, and the exit text goes in a call of its own, so a long
    // report cannot push it out.
    MLogger::log(1, "\n%s", report);
    MLogger::log(1, "%s", ExitText);
    // The thrown value is a const char* to a string literal, which stays valid while the stack
    // unwinds.
    throw ExitText;
}

} // namespace Engine
