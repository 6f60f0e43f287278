#include "mstatebindings.h"

#include <cstdio>

namespace Engine {

MStateBindings g_stateBindings;

void stateError(const char* format, ...)
{
    char text[8096];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (g_stateBindings.error)
        g_stateBindings.error(text);
    else
        std::fputs(text, stderr);
}

} // namespace Engine
