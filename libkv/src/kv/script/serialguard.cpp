/*
 * Builds a handle's guard from its object's current serial, and later compares that with the
 * serial found for the object.
 */
#include "serialguard.h"

namespace KV {

namespace {

bool objectAlive(const void*, const void* tracked, quint64 serial)
{
    return SerialTracked::serialAt(static_cast<const SerialTracked*>(tracked)) == serial;
}

} // namespace

LuaDetail::Guard SerialGuard::of(const SerialTracked* object)
{
    return object ? LuaDetail::Guard{&objectAlive, object, object->serial()} : LuaDetail::Guard();
}

} // namespace KV
