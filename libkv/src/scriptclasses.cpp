/*
 * Registers the engine and project classes as Lua user types in the table the caller passes.
 */
#include "scriptclasses.h"

#include "engine.h"
#include "luastate.h"
#include "parentproject.h"
#include "project.h"

namespace KV {

void registerScriptClasses(LuaTable& table)
{
    table.usertype<Engine>("Engine");
    table.usertype<Project>("Project");
    table.usertype<ParentProject>("ParentProject");
}

} // namespace KV
