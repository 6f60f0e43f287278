/*
 * Resolves a context's effective explod version and converts lengths: in a 640-wide game, 10 units
 * become 5 for a 320-wide context.
 */
#include "mexeccontextinfo.h"

#include "engine/states/mstatebindings.h"

namespace Engine {

unsigned MExecContextInfo::explodVersion() const
{
    return g_stateBindings.forcedExplodVersion ? g_stateBindings.forcedExplodVersion : version;
}

double MExecContextInfo::screenToLocal(double v) const
{
    return v / (g_stateBindings.gameCoordinateWidth / coordinateWidth);
}

int MExecContextInfo::commandNumber(const char*) const
{
    return -1;
}

} // namespace Engine
