#pragma once

#include "kv/core/lifetoken.h"
#include "kv/script/luastate.h"

namespace KV {

// Guards of handles whose objects carry a life token: sprites and palettes, which go to the
// deferred deleter, and project files, which their last release deletes.
class LifeGuard
{
public:
    // The guard of the live object that carries `token` (null: no guard).
    static LuaDetail::Guard of(const LifeToken* token);

    // The guard maker of usertype T, a project file class or a class of the deleter's objects.
    template <class T>
    static LuaDetail::Guard make(lua_State*, void* object);
};

} // namespace KV
