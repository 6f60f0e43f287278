#include "criticalerror.h"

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

} // namespace

void criticalError()
{
    static char report[ReportSize];
    report[0] = 0;
    if (g_errorCode != 0)
        appendPart(report, "Library (built in) message: %s.\n\n", errorCodeText(g_errorCode));
    if (g_lastError[0])
        appendPart(report, "Library error message: %.4095s\n\n", g_lastError);
    if (g_outOfMemoryFlag)
        appendPart(report, "%s", "Out of memory error.\n\n");
    appendPart(report, "%s", "Error detected.\n\n");
    // The game block's error ring and the log's tail join the report once the game block
    // exists.
    MLogger::log(1, "\n%s", report);
    MLogger::log(1, "%s", ExitText);
    throw ExitText;
}

} // namespace Engine
