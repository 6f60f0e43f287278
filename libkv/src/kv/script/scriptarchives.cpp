/*
 * Keeps one ScriptArchives per Lua state in a registry userdata, so closing the state collects it
 * and releases the archives it still holds. Adopting gives an archive a serial, releasing moves it
 * to the released set, and isAlive judges a handle by one record or the other.
 */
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
    for (auto owned = m_owned.cbegin(); owned != m_owned.cend(); ++owned)
        static_cast<Archive*>(const_cast<void*>(owned.key()))->release();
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
    // Lua marks an object for finalizing only if its metatable already has `__gc` when it is set,
    // so the field comes first.
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &archivesKey);
    return *archives;
}

void ScriptArchives::adopt(Archive* archive)
{
    m_owned.insert(archive, ++m_lastSerial);
}

bool ScriptArchives::release(Archive* archive)
{
    if (!m_owned.remove(archive))
        return false;
    m_released.insert(archive);
    archive->release();
    return true;
}

bool ScriptArchives::isAlive(const void* archive, quint64 serial) const
{
    // Serials start at 1, so 0 is free to mean an archive that was not adopted.
    if (serial)
        return m_owned.value(archive, 0) == serial;
    return !m_released.contains(archive);
}

} // namespace KV
