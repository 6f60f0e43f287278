/*
 * Ties Lua handles to life tokens: a guard records the token's address and serial when the handle
 * is made, and later uses of the handle put that pair to LifeToken::stands().
 */
#include "lifeguard.h"

#include "kv/core/progressivedeleter.h"
#include "kv/media/palette.h"
#include "kv/media/sprite.h"
#include "kv/project/projectfile.h"

#include <type_traits>

namespace KV {

namespace {

bool standing(const void*, const void* token, quint64 serial)
{
    return LifeToken::stands(token, serial);
}

} // namespace

LuaDetail::Guard LifeGuard::of(const LifeToken* token)
{
    if (!token)
        return LuaDetail::Guard();
    return LuaDetail::Guard{&standing, token, token->serial()};
}

template <class T>
LuaDetail::Guard LifeGuard::make(lua_State*, void* object)
{
    const T* typed = static_cast<const T*>(object);
    if constexpr (std::is_base_of_v<ProjectFile, T>) {
        return of(&typed->life());
    } else {
        // An object that is not one of the deleter's gives null here, and of() then returns the
        // empty guard.
        const auto* deleted = dynamic_cast<const ProgressiveDeleter::Object*>(typed);
        return of(deleted ? &deleted->life() : nullptr);
    }
}

template LuaDetail::Guard LifeGuard::make<ProjectFile>(lua_State*, void*);
template LuaDetail::Guard LifeGuard::make<Sprite>(lua_State*, void*);
template LuaDetail::Guard LifeGuard::make<Palette>(lua_State*, void*);

} // namespace KV
