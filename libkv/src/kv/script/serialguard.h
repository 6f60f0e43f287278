#pragma once

#include "kv/core/serialtracked.h"
#include "kv/script/luastate.h"

namespace KV {

// Guards of handles of serial-tracked objects (sprites, palettes, project files): a handle
// keeps the serial its object had, so that an object that went, even one whose memory a
// new object took, is seen as gone.
class KV_EXPORT SerialGuard
{
public:
    static LuaDetail::Guard of(const SerialTracked* object);

    template <class T>
    static LuaDetail::Guard make(lua_State*, void* object)
    {
        return of(static_cast<const SerialTracked*>(static_cast<T*>(object)));
    }
};

} // namespace KV
