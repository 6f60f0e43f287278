#pragma once

#include "kv/kvglobal.h"

namespace KV {

class LuaTable;

// Registers the core's types in a script's table `KV`; none of them can be made or owned
// by Lua.
KV_EXPORT void registerScriptClasses(LuaTable& table);

} // namespace KV
