#include "kv/script/scriptclasses.h"

#include "kv/script/luastate.h"
#include "kv/script/scriptvalues.h"

#include <QIODevice>

namespace KV {

namespace {

// An operand of `|` on a flag value: a flag value's own flags, an integral number (or a
// string holding one) as it is, anything else 0.
template <class Flags>
lua_Integer flagOperand(lua_State* L, int index)
{
    if (const Flags* flags = LuaDetail::Value<Flags>::pointer(L, index))
        return lua_Integer(int(*flags));
    return LuaDetail::toEnumerator(L, index);
}

template <class Flags>
void registerFlags(LuaTable& table, const char* name)
{
    table.valueType<Flags>(name)
        .constructors([]() { return Flags(); })
        .meta("__bor",
              [](lua_State* L) -> int {
                  const lua_Integer value = flagOperand<Flags>(L, 1) | flagOperand<Flags>(L, 2);
                  LuaDetail::push(L, Flags(QFlag(int(value))));
                  return 1;
              })
        .meta("__tostring", [](const Flags& flags) { return QByteArray::number(int(flags)); });
}

// File:read(max): up to `max` bytes as a string, empty at the end or on an error.
int readFile(lua_State* L)
{
    QIODevice* device = LuaDetail::Value<QIODevice*>::get(L, 1);
    qint64 maximum = qint64(LuaDetail::toInteger(L, 2));
    if (maximum < 0)
        throw LuaError{"a count of at least 0 expected"};
    // A count far beyond the file must not become a buffer of that size.
    if (!device->isSequential())
        maximum = qMin(maximum, qMax(qint64(0), device->size() - device->pos()));
    const QByteArray bytes = device->read(maximum);
    lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
    return 1;
}

// File:write(bytes[, count]): the first `count` bytes of the string (all of it without a
// count, never more than it holds); the count written, -1 on error.
int writeFile(lua_State* L)
{
    QIODevice* device = LuaDetail::Value<QIODevice*>::get(L, 1);
    size_t size = 0;
    const char* bytes = luaL_checklstring(L, 2, &size);
    lua_Integer count = lua_isnoneornil(L, 3) ? lua_Integer(size) : LuaDetail::toInteger(L, 3);
    count = qBound(lua_Integer(0), count, lua_Integer(size));
    lua_pushinteger(L, lua_Integer(device->write(bytes, qint64(count))));
    return 1;
}

} // namespace

void registerQtScriptClasses(LuaTable& table)
{
    table.valueType<QStringList>("StringList").constructors([]() { return QStringList(); });
    table.usertype<QIODevice>("File")
        .property("isSequential", &QIODevice::isSequential)
        .property("pos", &QIODevice::pos)
        .property("size", &QIODevice::size)
        .property("atEnd", &QIODevice::atEnd)
        .method("seek", &QIODevice::seek)
        .method("reset", &QIODevice::reset)
        .method("read", &readFile)
        .method("write", &writeFile);
    table.setEnumeration("OpenMode", {{"ReadOnly", QIODevice::ReadOnly},
                                      {"WriteOnly", QIODevice::WriteOnly},
                                      {"ReadWrite", QIODevice::ReadWrite}});
    registerFlags<QDir::Filters>(table, "Filters");
    table.setEnumeration("Filter", {{"Dirs", QDir::Dirs},
                                    {"Files", QDir::Files},
                                    {"NoSymLinks", QDir::NoSymLinks},
                                    {"AllEntries", QDir::AllEntries},
                                    {"AllDirs", QDir::AllDirs},
                                    {"CaseSensitive", QDir::CaseSensitive},
                                    {"NoFilter", QDir::NoFilter}});
    registerFlags<QDir::SortFlags>(table, "SortFlags");
    table.setEnumeration("SortFlag", {{"Name", QDir::Name},
                                      {"Time", QDir::Time},
                                      {"Size", QDir::Size},
                                      {"DirsFirst", QDir::DirsFirst},
                                      {"DirsLast", QDir::DirsLast},
                                      {"Reversed", QDir::Reversed},
                                      {"IgnoreCase", QDir::IgnoreCase},
                                      {"Type", QDir::Type},
                                      {"NoSort", QDir::NoSort}});
}

} // namespace KV
