/*
 * Sends formatted messages to the game log, or to standard error when no log is bound, and
 * remembers the first error since the last clear as the fault. Notices are logged but never become
 * the fault.
 */
#include "mstatebindings.h"

#include <cstdio>

namespace Engine {

MStateBindings g_stateBindings;
MStateFault g_stateFault;

namespace {

void vaReport(const char* format, va_list arguments, bool fault)
{
    char text[8096];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (g_stateBindings.error)
        g_stateBindings.error(text);
    else
        std::fputs(text, stderr);
    // Later errors are usually wider reports of the same failure, so the first message stays.
    if (!fault || g_stateFault.message[0])
        return;
    std::snprintf(g_stateFault.message, sizeof g_stateFault.message, "%s", text);
    // One line: inner line feeds become blanks, the last goes.
    for (char* c = g_stateFault.message; *c; ++c) {
        // For example, "a\nb\n" becomes "a b".
        if (*c == '\n')
            *c = c[1] ? ' ' : 0;
    }
}

} // namespace

void stateError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vaReport(format, arguments, true);
    va_end(arguments);
}

void stateNotice(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vaReport(format, arguments, false);
    va_end(arguments);
}

void clearStateFault() { g_stateFault = MStateFault(); }

void stateFaultIn(const char* header)
{
    // Inner sections report first, so a [State] header is not replaced by its [Statedef].
    if (!g_stateFault.where[0])
        std::snprintf(g_stateFault.where, sizeof g_stateFault.where, "%s", header);
}

void stateVersionFault() { g_stateFault.versionDecided = true; }

} // namespace Engine
