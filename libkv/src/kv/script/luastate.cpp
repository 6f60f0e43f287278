/*
 * Binds program objects to Lua through metatables kept in the registry under C++ type keys.
 * Registration fills a metatable's member, base and cast tables; pushHandle() then wraps an
 * object's address in a Handle that carries the metatable. A script's access goes through
 * indexHandle() or newIndexHandle(), which search the class and its bases for a bound function;
 * that function gets its object back from handleAt(), which checks class and liveness. LuaState
 * runs chunks under lua_pcall and restores the stack height afterwards, while LuaTable holds a
 * table by registry reference.
 */
#include "luastate.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace KV {

namespace {

// Fields of a handle metatable besides the metamethods.
const char* const handleMark = "__kvhandle";
// Two parallel lists: entry i of the casts converts an object to the class at entry i of the
// bases.
const char* const basesField = "__kvbases";
const char* const castsField = "__kvcasts";
// Absent until setGuardMaker() is called for the class; handles made without it keep an empty
// guard.
const char* const guardField = "__kvguard";

// The text of the error value on top of the stack.
QString errorText(lua_State* L)
{
    // A script may raise any value, so error({}) gives "(error object is a table value)".
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        size_t size = 0;
        const char* text = lua_tolstring(L, -1, &size);
        return QString::fromUtf8(text, int(size));
    }
    return QStringLiteral("(error object is a %1 value)").arg(QString::fromLatin1(luaL_typename(L, -1)));
}

// The message handler of runTraced(): the error text followed by the stack traceback.
int traceback(lua_State* L)
{
    const QByteArray message = errorText(L).toUtf8();
    // Level 1 leaves this handler out of the trace. The trace has to be taken here, because the
    // failing frames are gone once lua_pcall returns.
    luaL_traceback(L, L, message.constData(), 1);
    return 1;
}

QVariant resultValue(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return bool(lua_toboolean(L, index));
    case LUA_TNUMBER:
        // 3 arrives as a qlonglong and 3.0 as a double.
        if (lua_isinteger(L, index))
            return qlonglong(lua_tointeger(L, index));
        return double(lua_tonumber(L, index));
    case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        return QString::fromUtf8(text, int(size));
    }
    default:
        // Nil, tables, functions and userdata become an invalid QVariant, which keeps the results
        // after them at their positions.
        return QVariant();
    }
}

// Looks `key` (at stack index `key`) up in the member table `table` of the metatable at
// `metatable`, then in its bases; pushes the member and returns true when found.
bool findMember(lua_State* L, int metatable, const char* table, int key)
{
    // Made absolute because the pushes below would shift relative indices, and the recursion
    // passes -1.
    metatable = lua_absindex(L, metatable);
    key = lua_absindex(L, key);
    if (lua_getfield(L, metatable, table) == LUA_TTABLE) {
        lua_pushvalue(L, key);
        if (lua_rawget(L, -2) != LUA_TNIL) {
            lua_remove(L, -2);
            return true;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_getfield(L, metatable, basesField);
    const lua_Integer bases = lua_Integer(lua_rawlen(L, -1));
    for (lua_Integer i = 1; i <= bases; ++i) {
        lua_rawgeti(L, -1, i);
        if (findMember(L, -1, table, key)) {
            // Drops the base's metatable and then the bases list, so that a hit leaves just the
            // member on the stack at every depth.
            lua_remove(L, -2);
            lua_remove(L, -2);
            return true;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return false;
}

const char* keyName(lua_State* L, int index)
{
    // A number key is named by its type, since lua_tostring would convert it in place on the
    // stack.
    return lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : luaL_typename(L, index);
}

const char* handleName(lua_State* L, int index)
{
    lua_getmetatable(L, index);
    lua_getfield(L, -1, "__name");
    const char* name = lua_tostring(L, -1);
    // The name stays valid after the pop because the metatable still holds the string.
    lua_pop(L, 2);
    return name ? name : "object";
}

int refusePairs(lua_State* L)
{
    return luaL_error(L, "%s cannot be iterated with pairs", handleName(L, 1));
}

// Getters of the class and all its bases come before any method, so an inherited property hides a
// method of the same name. An unknown key reads as nil.
int indexHandle(lua_State* L)
{
    if (!lua_getmetatable(L, 1))
        return 0;
    if (findMember(L, -1, "__kvgetters", 2)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    if (findMember(L, -1, "__kvmethods", 2))
        return 1;
    lua_pushnil(L);
    return 1;
}

// Without a setter, the getters are searched to tell a read-only property from a missing member.
// Assigning to a method's name therefore reports a missing member.
int newIndexHandle(lua_State* L)
{
    if (!lua_getmetatable(L, 1))
        return 0;
    if (findMember(L, -1, "__kvsetters", 2)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    if (findMember(L, -1, "__kvgetters", 2))
        return luaL_error(L, "property '%s' of %s is read-only", keyName(L, 2), handleName(L, 1));
    return luaL_error(L, "%s has no member '%s'", handleName(L, 1), keyName(L, 2));
}

struct Handle
{
    void* object;
    LuaDetail::Guard guard;
    // Set only for Qt objects.
    QPointer<QObject> watched;
    // Tells the null `watched` of a destroyed QObject from that of a class which is no QObject.
    bool isWatched;

    bool alive() const
    {
        // Tested first, so that the guard is not asked about an object already known to be gone.
        if (isWatched && watched.isNull())
            return false;
        return !guard.alive || guard.alive(object, guard.anchor, guard.serial);
    }
};

int collectHandle(lua_State* L)
{
    // Lua frees the memory itself, but the QPointer inside needs its destructor run.
    static_cast<Handle*>(lua_touserdata(L, 1))->~Handle();
    return 0;
}

// The member tables, bases and casts every class metatable has.
void addMemberTables(lua_State* L)
{
    // addBase() and setMember() store into these tables without creating them, so they must exist
    // from the start.
    for (const char* table : {"__kvgetters", "__kvsetters", "__kvmethods", basesField, castsField}) {
        lua_newtable(L);
        lua_setfield(L, -2, table);
    }
}

int stringListLength(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(static_cast<QStringList*>(lua_touserdata(L, 1))->size()));
    return 1;
}

// The control value is the index last returned, starting at 0. For a list of two, the calls with 0
// and 1 give items 1 and 2, and the call with 2 gives nil, which ends the loop.
int stringListNext(lua_State* L)
{
    const QStringList& list = *static_cast<QStringList*>(lua_touserdata(L, 1));
    const lua_Integer position = lua_tointeger(L, 2) + 1;
    if (position > lua_Integer(list.size())) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, position);
    LuaDetail::pushText(L, list.at(int(position - 1)));
    return 2;
}

int stringListPairs(lua_State* L)
{
    lua_pushcfunction(L, &stringListNext);
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 0);
    return 3;
}

// Handles are equal when they hold the same address under the same metatable; one object pushed as
// two different classes gives unequal handles.
int equalHandles(lua_State* L)
{
    bool equal = false;
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TUSERDATA && lua_getmetatable(L, 1)
        && lua_getmetatable(L, 2)) {
        auto* first = static_cast<Handle*>(lua_touserdata(L, 1));
        auto* second = static_cast<Handle*>(lua_touserdata(L, 2));
        equal = lua_rawequal(L, -1, -2) && first->object == second->object;
    }
    lua_pushboolean(L, equal);
    return 1;
}

int writeEnumeration(lua_State* L)
{
    LuaDetail::pushReadOnlyError(L);
    return lua_error(L);
}

// Casts `object`, a handle object of the metatable at `metatable`, to the class of the
// metatable at `target` through the registered bases.
bool castHandle(lua_State* L, int metatable, int target, void* object, void** result)
{
    metatable = lua_absindex(L, metatable);
    target = lua_absindex(L, target);
    if (lua_rawequal(L, metatable, target)) {
        *result = object;
        return true;
    }
    lua_getfield(L, metatable, basesField);
    lua_getfield(L, metatable, castsField);
    const lua_Integer bases = lua_Integer(lua_rawlen(L, -2));
    bool found = false;
    for (lua_Integer i = 1; i <= bases && !found; ++i) {
        lua_rawgeti(L, -2, i);
        // The push above moved the casts list to -2, so the same index now reads the cast that
        // belongs to that base.
        lua_rawgeti(L, -2, i);
        const LuaDetail::Cast cast = *static_cast<LuaDetail::Cast*>(lua_touserdata(L, -1));
        // The pointer is adjusted at each level: with C derived from B and B from A, a C object
        // passes through the cast to B and then the cast to A. This matters where a base lies at
        // another address within the object.
        found = castHandle(L, -2, target, cast(object), result);
        lua_pop(L, 2);
    }
    lua_pop(L, 2);
    return found;
}

QByteArray demangledName(const char* key)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free. When it fails, the key itself
    // serves as the name.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(key, nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 ? QByteArray(name.get()) : QByteArray(key);
}

} // namespace

LuaState::LuaState() : m_state(luaL_newstate()) {}

LuaState::~LuaState()
{
    // Closing collects the remaining userdata, so collectHandle() and the other __gc handlers
    // still run here.
    lua_close(m_state);
}

void LuaState::openLibraries(unsigned chosen)
{
    // Bit i of `chosen` selects entry i, so this order must match the Library enumeration: 0x05
    // opens base and string.
    const luaL_Reg libraries[] = {{"_G", luaopen_base},
                                  {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (unsigned i = 0; i < sizeof(libraries) / sizeof(libraries[0]); ++i) {
        if (!(chosen & (1u << i)))
            continue;
        luaL_requiref(m_state, libraries[i].name, libraries[i].func, 1);
        lua_pop(m_state, 1);
    }
}

LuaTable LuaState::globals() const
{
    lua_pushglobaltable(m_state);
    LuaTable table(m_state, -1);
    lua_pop(m_state, 1);
    return table;
}

LuaResult LuaState::run(const QByteArray& code)
{
    const int base = lua_gettop(m_state);
    // Text only: a precompiled chunk can break the interpreter. The chunk takes its name
    // from its start, as Lua shows strings ("[string \"...\"]").
    if (luaL_loadbufferx(m_state, code.constData(), size_t(code.size()), code.constData(), "t") != LUA_OK) {
        LuaResult result;
        result.error = errorText(m_state);
        lua_settop(m_state, base);
        return result;
    }
    return protectedCall(base);
}

LuaResult LuaState::runTraced(const QByteArray& code, const QString& chunkName)
{
    const int base = lua_gettop(m_state);
    // The handler goes below the chunk, at base + 1, where lua_pcall can find it by index during
    // the call.
    lua_pushcfunction(m_state, &traceback);
    const QByteArray name = '@' + chunkName.toUtf8();
    // A chunk that does not compile reports its error text alone, since the handler runs only for
    // failures during the call.
    if (luaL_loadbufferx(m_state, code.constData(), size_t(code.size()), name.constData(), "t") != LUA_OK) {
        LuaResult result;
        result.error = errorText(m_state);
        lua_settop(m_state, base);
        return result;
    }
    return protectedCall(base + 1, base + 1);
}

LuaResult LuaState::call(const char* name)
{
    const int base = lua_gettop(m_state);
    // An undefined name pushes nil, and calling that fails inside lua_pcall, so the caller gets an
    // invalid result with Lua's error text.
    lua_getglobal(m_state, name);
    return protectedCall(base);
}

LuaResult LuaState::protectedCall(int base, int handler)
{
    LuaResult result;
    if (lua_pcall(m_state, 0, LUA_MULTRET, handler) != LUA_OK) {
        result.error = errorText(m_state);
    } else {
        // The call has taken the function off the stack, so its results fill the slots from base +
        // 1 up. A function without results gives a valid result with no values.
        result.valid = true;
        for (int index = base + 1; index <= lua_gettop(m_state); ++index)
            result.values << resultValue(m_state, index);
    }
    // Removes the handler too: with it at index 1 and two results above, the top falls from 3 to
    // 0.
    lua_settop(m_state, handler ? handler - 1 : base);
    return result;
}

QString LuaState::globalText(const char* name) const
{
    lua_getglobal(m_state, name);
    const int type = lua_type(m_state, -1);
    const QString text = type == LUA_TSTRING || type == LUA_TNUMBER ? LuaDetail::toText(m_state, -1) : QString();
    lua_pop(m_state, 1);
    return text;
}

LuaTable::LuaTable(lua_State* L, int index) : m_state(L)
{
    // luaL_ref pops the value it stores, so it is given a copy and the caller's stack stays as it
    // was.
    lua_pushvalue(L, index);
    m_reference = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Both objects then refer to the same Lua table; each needs a registry reference of its own
// because each destructor releases one.
LuaTable::LuaTable(const LuaTable& other) : m_state(other.m_state)
{
    other.push();
    m_reference = luaL_ref(m_state, LUA_REGISTRYINDEX);
}

LuaTable& LuaTable::operator=(const LuaTable& other)
{
    if (this != &other) {
        other.push();
        // Taken in the other table's state, which may differ from this one's, and before the old
        // reference is released.
        const int reference = luaL_ref(other.m_state, LUA_REGISTRYINDEX);
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_reference);
        m_state = other.m_state;
        m_reference = reference;
    }
    return *this;
}

LuaTable::~LuaTable()
{
    luaL_unref(m_state, LUA_REGISTRYINDEX, m_reference);
}

void LuaTable::push() const
{
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_reference);
}

LuaTable LuaTable::table(const char* name)
{
    push();
    // A value of another type under this name is overwritten; an existing table is reused with its
    // contents.
    if (lua_getfield(m_state, -1, name) != LUA_TTABLE) {
        lua_pop(m_state, 1);
        lua_newtable(m_state);
        lua_pushvalue(m_state, -1);
        lua_setfield(m_state, -3, name);
    }
    LuaTable sub(m_state, -1);
    lua_pop(m_state, 2);
    return sub;
}

void LuaTable::setEnumeration(const char* name,
                              std::initializer_list<std::pair<const char*, lua_Integer>> enumerators)
{
    push();
    // This table stays empty and the enumerators sit in its metatable's __index table. An
    // assignment thus finds no existing key and reaches __newindex, even for an enumerator's name.
    lua_newtable(m_state);
    lua_createtable(m_state, 0, 3);
    lua_createtable(m_state, 0, int(enumerators.size()));
    for (const auto& enumerator : enumerators) {
        lua_pushinteger(m_state, enumerator.second);
        lua_setfield(m_state, -2, enumerator.first);
    }
    lua_setfield(m_state, -2, "__index");
    lua_pushcfunction(m_state, &writeEnumeration);
    lua_setfield(m_state, -2, "__newindex");
    LuaDetail::hideMetatable(m_state);
    lua_setmetatable(m_state, -2);
    lua_setfield(m_state, -2, name);
    lua_pop(m_state, 1);
}

namespace LuaDetail {

void hideMetatable(lua_State* L)
{
    lua_pushboolean(L, false);
    lua_setfield(L, -2, "__metatable");
}

void pushText(lua_State* L, const QString& text)
{
    // The bytes end at the first NUL, as they do on the way back.
    QByteArray bytes = text.toUtf8();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    // A text document breaks its lines with U+2029, which a script writes as "\n".
    bytes.replace("\xE2\x80\xA9", 3, "\n", 1);
    lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
}

QString toText(lua_State* L, int index)
{
    // A number is turned into a string in place, so a later type test of this slot sees a string.
    const char* bytes = lua_tolstring(L, index, nullptr);
    return bytes ? QString::fromUtf8(bytes) : QString();
}

lua_Integer toInteger(lua_State* L, int index)
{
    if (lua_isinteger(L, index))
        return lua_tointeger(L, index);
    int isNumber = 0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Numeric strings are converted as
    // well.
    const lua_Number number = std::round(lua_tonumberx(L, index, &isNumber));
    // Beyond the integer range (and NaN) the rounded number has no integer value.
    constexpr lua_Number limit = lua_Number(std::numeric_limits<lua_Integer>::max());
    // The largest integer, 2^63 - 1, becomes 2^63 as a double, so `limit` itself is excluded,
    // while -2^63 fits and is accepted.
    if (!isNumber || !(number >= -limit && number < limit))
        return 0;
    return lua_Integer(number);
}

// Nothing is rounded here: 2.0 and "2" give 2, but 2.5 gives 0.
lua_Integer toEnumerator(lua_State* L, int index)
{
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(L, index, &isInteger);
    return isInteger ? value : 0;
}

void pushHandleMetatable(lua_State* L, const char* key)
{
    // An existing metatable is pushed whatever its kind. A value usertype must therefore go
    // through pushValueMetatable() before members are added, or its key would get the handlers
    // meant for a Handle.
    if (!luaL_newmetatable(L, key))
        return;
    const luaL_Reg handlers[] = {{"__index", &indexHandle}, {"__newindex", &newIndexHandle},
                                 {"__eq", &equalHandles},   {"__gc", &collectHandle},
                                 {"__pairs", &refusePairs}, {nullptr, nullptr}};
    luaL_setfuncs(L, handlers, 0);
    addMemberTables(L);
    // handleAt() recognises handles by this mark, which value metatables lack.
    lua_pushboolean(L, true);
    lua_setfield(L, -2, handleMark);
    hideMetatable(L);
}

void pushHandle(lua_State* L, void* object, const char* key, QObject* watched)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    auto* handle = new (lua_newuserdata(L, sizeof(Handle))) Handle{object, Guard(), watched, watched != nullptr};
    pushHandleMetatable(L, key);
    // Only the maker of this very class is consulted, so a derived usertype does not inherit the
    // guard of its base.
    if (lua_getfield(L, -1, guardField) == LUA_TLIGHTUSERDATA)
        handle->guard = reinterpret_cast<GuardMaker>(lua_touserdata(L, -1))(L, object);
    lua_pop(L, 1);
    // Set last, so that __gc can only meet a Handle that is fully constructed.
    lua_setmetatable(L, -2);
}

HandleState handleAt(lua_State* L, int index, const char* key, void** object)
{
    *object = nullptr;
    if (lua_isnoneornil(L, index))
        return HandleState::Nil;
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return HandleState::Other;
    HandleState state = HandleState::Other;
    // Userdata without the mark has another layout and must not be read as a Handle.
    if (lua_getfield(L, -1, handleMark) == LUA_TBOOLEAN) {
        const auto* handle = static_cast<const Handle*>(lua_touserdata(L, index));
        pushHandleMetatable(L, key);
        // The class is checked before liveness, so Dead is reported only for a handle of a fitting
        // class; a dead handle of an unrelated class is Other.
        if (castHandle(L, -3, -1, handle->object, object))
            state = handle->alive() ? HandleState::Live : HandleState::Dead;
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    // castHandle() may have written the address of an object that is gone, so it is cleared before
    // the caller sees it.
    if (state != HandleState::Live)
        *object = nullptr;
    return state;
}

bool toHandle(lua_State* L, int index, const char* key, void** object)
{
    switch (handleAt(L, index, key, object)) {
    case HandleState::Nil:
    case HandleState::Live:
        return true;
    case HandleState::Dead:
        throw LuaError{className(L, key) + " object is gone"};
    case HandleState::Other:
        break;
    }
    return false;
}

// The guard is made when a handle is pushed, so handles pushed before this call stay without one.
void setGuardMaker(lua_State* L, const char* key, GuardMaker maker)
{
    pushHandleMetatable(L, key);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(maker));
    lua_setfield(L, -2, guardField);
    lua_pop(L, 1);
}

bool pushValueMetatable(lua_State* L, const char* key, lua_CFunction collect, lua_CFunction equal,
                        lua_CFunction less, lua_CFunction lessEqual)
{
    if (!luaL_newmetatable(L, key))
        return false;
    const luaL_Reg handlers[] = {{"__index", &indexHandle}, {"__newindex", &newIndexHandle},
                                 {"__gc", collect},         {"__pairs", &refusePairs},
                                 {"__eq", equal},           {"__lt", less},
                                 {"__le", lessEqual}};
    for (const luaL_Reg& handler : handlers) {
        // A null comparison leaves its metamethod unset: == then compares identity, and < raises
        // Lua's own error.
        if (handler.func) {
            lua_pushcfunction(L, handler.func);
            lua_setfield(L, -2, handler.name);
        }
    }
    addMemberTables(L);
    hideMetatable(L);
    return true;
}

void addStringListHandlers(lua_State* L)
{
    const luaL_Reg handlers[] = {
        {"__len", &stringListLength}, {"__pairs", &stringListPairs}, {nullptr, nullptr}};
    // Replaces the __pairs that pushValueMetatable() set to refusePairs(), so it has to run after
    // it.
    luaL_setfuncs(L, handlers, 0);
}

int indexMember(lua_State* L)
{
    return indexHandle(L);
}

void addBase(lua_State* L, const char* key, const char* baseKey, Cast cast)
{
    pushHandleMetatable(L, key);
    lua_getfield(L, -1, basesField);
    // The base and its cast are appended at the same position, which keeps the two lists parallel
    // and makes lookups follow the order of registration.
    const lua_Integer position = lua_Integer(lua_rawlen(L, -1)) + 1;
    // Creates the base's metatable when absent, so a base may be declared after the classes
    // derived from it.
    pushHandleMetatable(L, baseKey);
    lua_rawseti(L, -2, position);
    lua_pop(L, 1);
    lua_getfield(L, -1, castsField);
    *static_cast<Cast*>(lua_newuserdata(L, sizeof(Cast))) = cast;
    lua_rawseti(L, -2, position);
    lua_pop(L, 2);
}

void setMember(lua_State* L, const char* key, const char* table, const char* name)
{
    pushHandleMetatable(L, key);
    // "getters" becomes "__kvgetters". Storing a name a second time replaces the earlier function.
    lua_pushfstring(L, "__kv%s", table);
    lua_rawget(L, -2);
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, name);
    lua_pop(L, 3);
}

QByteArray className(lua_State* L, const char* key)
{
    pushHandleMetatable(L, key);
    lua_getfield(L, -1, "__name");
    QByteArray name(lua_tostring(L, -1));
    lua_pop(L, 2);
    // Opaque values keep the metatable's own name, their type key: show the C++ class instead.
    if (name == key)
        name = demangledName(key);
    return name;
}

void setClassName(lua_State* L, const char* key, const char* name)
{
    pushHandleMetatable(L, key);
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__name");
    lua_pop(L, 1);
}

void pushReadOnlyError(lua_State* L)
{
    lua_pushstring(L, "attempt to write into a read-only table");
}

int raiseNotConstructible(lua_State* L)
{
    // Upvalue 1 is the class name that notConstructible() put into the closure.
    return luaL_error(L, "%s has no constructor", lua_tostring(L, lua_upvalueindex(1)));
}

int raiseDeadObject(lua_State* L, const char* key)
{
    {
        // Scoped so that the QByteArray is destroyed before lua_error, which may leave by longjmp
        // without running destructors. The message on the Lua stack is a copy.
        const QByteArray expected = className(L, key);
        lua_pushfstring(L, "%s: the %s object is gone", lua_tostring(L, lua_upvalueindex(2)), expected.constData());
    }
    return lua_error(L);
}

int raiseBadObject(lua_State* L, const char* key)
{
    {
        const QByteArray expected = className(L, key);
        // Upvalue 2 is the member name bound by pushFunction(), so this must run inside such a
        // closure.
        lua_pushfstring(L, "%s: %s expected as the object (call it with ':')", lua_tostring(L, lua_upvalueindex(2)),
                        expected.constData());
    }
    return lua_error(L);
}

} // namespace LuaDetail

} // namespace KV
