#include "scriptarchives.h"

#include "kv/archive/archive.h"

#include <lua.hpp>

#include <new>

namespace KV {

namespace {

// The registry key of a state's archives.
const char archivesKey = 0;

int collectArchives(lua_State* L)
{
    static_cast<ScriptArchives*>(lua_touserdata(L, 1))->~ScriptArchives();
    return 0;
}

} // namespace

ScriptArchives::~ScriptArchives()
{
    for (Archive* archive : qAsConst(m_owned))
        archive->release();
}

ScriptArchives& ScriptArchives::of(lua_State* L)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &archivesKey) == LUA_TUSERDATA) {
        auto* archives = static_cast<ScriptArchives*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return *archives;
    }
    lua_pop(L, 1);
    auto* archives = new (lua_newuserdata(L, sizeof(ScriptArchives))) ScriptArchives;
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &collectArchives);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &archivesKey);
    return *archives;
}

void ScriptArchives::adopt(Archive* archive)
{
    m_owned.insert(archive);
    // A new archive may sit where a released one was.
    m_released.remove(archive);
}

bool ScriptArchives::release(Archive* archive)
{
    if (!m_owned.remove(archive))
        return false;
    m_released.insert(archive);
    archive->release();
    return true;
}

} // namespace KV
