#pragma once

#include "kv/kvglobal.h"

namespace KV {

class LuaTable;

// Registers the core's types in a script's table `KV`: the Qt utility types, projects,
// code documents and nodes, then the archive, debugger, engine, list and colour types.
// Object types are handles that Lua cannot make or own; value types are Lua-owned copies.
KV_EXPORT void registerScriptClasses(LuaTable& table);

// The four parts of registerScriptClasses, called by it in this order.
// `StringList`, `File`, the folder listing flags and their enumerations.
KV_EXPORT void registerQtScriptClasses(LuaTable& table);
// Parent projects, projects, project files, sprites and palettes.
KV_EXPORT void registerProjScriptClasses(LuaTable& table);
// Code documents, cursors and the node bases.
KV_EXPORT void registerCodeBaseScriptClasses(LuaTable& table);
// Values, groups, contact boxes, frames, animations and animation lists.
KV_EXPORT void registerCodeScriptClasses(LuaTable& table);

} // namespace KV
