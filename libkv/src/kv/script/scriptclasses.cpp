#include "scriptclasses.h"

#include "kv/engineapi/engine.h"
#include "kv/script/luastate.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

namespace KV {

void registerScriptClasses(LuaTable& table)
{
    table.usertype<Engine>("Engine");
    table.usertype<Project>("Project");
    table.usertype<ParentProject>("ParentProject");
}

} // namespace KV
