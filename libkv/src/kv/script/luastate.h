#pragma once

#include "kv/kvglobal.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <lua.hpp>

#include <exception>
#include <functional>
#include <initializer_list>
#include <new>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

// A small typed binding of program objects to Lua 5.3.
//
// Ownership: Lua never owns a program object. An object reaches Lua as a handle (a userdata
// holding its address) whose metatable belongs to the class the binding declares; handles
// have no constructor. A handle is guarded: a Qt object's by a guarded pointer, other
// classes by the guard their usertype names (`LuaUsertype::guard`); using the handle of an
// object that is gone is a Lua error naming the member. Values of a value usertype (a class
// with a `Value` specialisation deriving from `ValueType`) are Lua-owned copies with
// fields. Lists reach Lua either as a Lua-owned copy or as a read-only view of the
// program's own list, indexed from 1.
//
// Errors: bound functions report misuse by throwing `KV::LuaError`; the call thunk turns it
// (and any other exception) into a Lua error once every C++ object of the call is gone, so
// no Lua error ever unwinds through C++ frames. Lua code runs only through protected calls.
//
// Text: a QString reaches Lua as its UTF-8 bytes up to the first NUL, each paragraph
// separator U+2029 (a line break of a text document) as "\n"; a Lua string or number becomes
// a QString by UTF-8 decoding up to its first NUL byte, anything else the null QString.
namespace KV {

class LuaTable;
template <class T>
class LuaUsertype;

// A failure inside a bound function; becomes a Lua error carrying `message`.
struct LuaError
{
    QByteArray message;
};

// What a protected run or call gave: the error text, or the values it returned.
struct LuaResult
{
    bool valid = false;
    QString error;
    QVariantList values;
};

// One Lua state with the libraries scripts may use, closed with the object.
class KV_EXPORT LuaState
{
public:
    LuaState();
    ~LuaState();

    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* state() const { return m_state; }

    // The libraries openLibraries() can open, as bits.
    enum Library : unsigned {
        BaseLibrary = 0x01,
        MathLibrary = 0x02,
        StringLibrary = 0x04,
        TableLibrary = 0x08,
        Utf8Library = 0x10,
        AllLibraries = 0x1f,
    };

    // Opens the chosen ones of base, math, string, table and utf8, in that order, and
    // nothing else.
    void openLibraries(unsigned libraries = AllLibraries);

    // The global table. A table handle must not outlive its state.
    LuaTable globals() const;

    // Loads `code` as one text chunk named after its start and runs it.
    LuaResult run(const QByteArray& code);
    // Loads `code` as a text chunk named `chunkName` (as Lua names a file, "@name") and runs
    // it; the error of a failing run carries the stack traceback.
    LuaResult runTraced(const QByteArray& code, const QString& chunkName);
    // Calls the global function `name` without arguments.
    LuaResult call(const char* name);

    // The global `name` as text: a string decoded as UTF-8, a number in Lua's text form,
    // anything else (nil included) the empty string.
    QString globalText(const char* name) const;

private:
    // Calls the function on top of the stack above `base`; a non-zero `handler` is the stack
    // index of the message handler.
    LuaResult protectedCall(int base, int handler = 0);

    lua_State* m_state;
};

namespace LuaDetail {

using Cast = void* (*)(void*);

// What tells a handle that its object is gone: `alive` asked with the object, the anchor
// and the serial taken when the handle was made. A null `alive` never fails.
struct Guard
{
    bool (*alive)(const void* object, const void* anchor, quint64 serial) = nullptr;
    const void* anchor = nullptr;
    quint64 serial = 0;
};
// Makes the guard of a live `object` of the usertype's class.
using GuardMaker = Guard (*)(lua_State* L, void* object);

// Where a handle stands: nil (or no value), a live object, an object that is gone, or a
// value that is no handle of the class.
enum class HandleState { Nil, Live, Dead, Other };

KV_EXPORT void pushText(lua_State* L, const QString& text);
KV_EXPORT QString toText(lua_State* L, int index);
// A Lua integer as is; any other value its number rounded to the nearest integer, 0 when
// it is no number.
KV_EXPORT lua_Integer toInteger(lua_State* L, int index);
// A Lua value with an integral value (numbers and numeric strings); anything else 0.
KV_EXPORT lua_Integer toEnumerator(lua_State* L, int index);
// Pushes the handle metatable of the class with the type key `key`, making it when absent.
KV_EXPORT void pushHandleMetatable(lua_State* L, const char* key);
// Pushes a handle of `object` as the class `key`; `watched`, the same object as a QObject
// when it is one, is kept in a guarded pointer. Null pushes nil.
KV_EXPORT void pushHandle(lua_State* L, void* object, const char* key, QObject* watched);
// The object of the handle at `index` seen as the class `key` (through registered bases).
KV_EXPORT HandleState handleAt(lua_State* L, int index, const char* key, void** object);
// As handleAt: true with a null object for nil, false for anything else; throws a LuaError
// for the handle of an object that is gone.
KV_EXPORT bool toHandle(lua_State* L, int index, const char* key, void** object);
KV_EXPORT void setGuardMaker(lua_State* L, const char* key, GuardMaker maker);
KV_EXPORT void addBase(lua_State* L, const char* key, const char* baseKey, Cast cast);
// Stores the function on top of the stack as member `name` of the class `key` in the member
// table `table` ("methods", "getters" or "setters") and pops it.
KV_EXPORT void setMember(lua_State* L, const char* key, const char* table, const char* name);
// The Lua name of the class `key` for messages.
KV_EXPORT QByteArray className(lua_State* L, const char* key);
KV_EXPORT void setClassName(lua_State* L, const char* key, const char* name);
KV_EXPORT void pushReadOnlyError(lua_State* L);
// Keeps scripts from reading or changing the metatable on top of the stack: getmetatable
// gives false.
KV_EXPORT void hideMetatable(lua_State* L);
KV_EXPORT int raiseNotConstructible(lua_State* L);
// The metatable of value usertype `key`, made with its collection and comparison handlers
// when absent (any of them may be null).
// True when it made it.
KV_EXPORT bool pushValueMetatable(lua_State* L, const char* key, lua_CFunction collect, lua_CFunction equal,
                                  lua_CFunction less, lua_CFunction lessEqual);
// Makes the value metatable on top of the stack, of QStringList values, a list measured
// with # and iterated with pairs; indexing it gives nil.
KV_EXPORT void addStringListHandlers(lua_State* L);
// The index handler of handles and values: getters (called), then methods, own then bases.
KV_EXPORT int indexMember(lua_State* L);

template <class T>
const char* typeKey()
{
    return typeid(T).name();
}

// How values of a C++ type cross to Lua: `push` gives one Lua value, `get` reads the value at
// a stack index. Types without a specialisation are object classes, bound as handles.
template <class T, class = void>
struct Value
{
    static constexpr bool isObject = true;
};

template <>
struct Value<bool>
{
    static constexpr bool isObject = false;
    static void push(lua_State* L, bool value) { lua_pushboolean(L, value); }
    static bool get(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static constexpr bool isObject = false;
    static void push(lua_State* L, T value) { lua_pushinteger(L, lua_Integer(value)); }
    static T get(lua_State* L, int index) { return T(toInteger(L, index)); }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static constexpr bool isObject = false;
    static void push(lua_State* L, T value) { lua_pushinteger(L, lua_Integer(value)); }
    static T get(lua_State* L, int index) { return T(toEnumerator(L, index)); }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static constexpr bool isObject = false;
    static void push(lua_State* L, T value) { lua_pushnumber(L, lua_Number(value)); }
    static T get(lua_State* L, int index) { return T(lua_tonumberx(L, index, nullptr)); }
};

template <>
struct Value<QString>
{
    static constexpr bool isObject = false;
    static void push(lua_State* L, const QString& value) { pushText(L, value); }
    static QString get(lua_State* L, int index) { return toText(L, index); }
};

// Bytes as they are, both ways.
template <>
struct Value<QByteArray>
{
    static constexpr bool isObject = false;
    static void push(lua_State* L, const QByteArray& value) { lua_pushlstring(L, value.constData(), size_t(value.size())); }
    static QByteArray get(lua_State* L, int index)
    {
        size_t size = 0;
        const char* bytes = lua_tolstring(L, index, &size);
        return bytes ? QByteArray(bytes, int(size)) : QByteArray();
    }
};

template <>
struct Value<const char*>
{
    static constexpr bool isObject = false;
    static void push(lua_State* L, const char* value) { lua_pushstring(L, value ? value : ""); }
};

template <class T>
struct Value<T*, std::enable_if_t<std::is_class_v<T> && Value<std::remove_const_t<T>>::isObject>>
{
    using Class = std::remove_const_t<T>;
    static constexpr bool isObject = false;
    static void push(lua_State* L, T* value)
    {
        Class* object = const_cast<Class*>(value);
        if constexpr (std::is_base_of_v<QObject, Class>)
            pushHandle(L, object, typeKey<Class>(), object);
        else
            pushHandle(L, object, typeKey<Class>(), nullptr);
    }
    static T* get(lua_State* L, int index)
    {
        void* object = nullptr;
        if (!toHandle(L, index, typeKey<Class>(), &object))
            throw LuaError{className(L, typeKey<Class>()) + " expected"};
        return static_cast<T*>(object);
    }
    static bool matches(lua_State* L, int index)
    {
        void* object = nullptr;
        return handleAt(L, index, typeKey<Class>(), &object) == HandleState::Live
               || lua_isnoneornil(L, index);
    }
};

template <class T, class = void>
constexpr bool hasEquality = false;
template <class T>
constexpr bool hasEquality<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>> = true;
template <class T, class = void>
constexpr bool hasOrder = false;
template <class T>
constexpr bool hasOrder<T, std::void_t<decltype(std::declval<const T&>() < std::declval<const T&>())>> = true;

// The Value of a value usertype: a Lua-owned copy in a userdata of the class's metatable,
// compared by the class's == and < where it has them and `compared` asks for it. A value of
// another class is none.
template <class T, bool compared = true>
struct ValueType
{
    static constexpr bool isObject = false;

    static void pushMetatable(lua_State* L)
    {
        lua_CFunction equalHandler = nullptr;
        lua_CFunction lessHandler = nullptr;
        lua_CFunction lessEqualHandler = nullptr;
        // Nested, so that an uncompared class's operators are never looked up: some are deprecated.
        if constexpr (compared) {
            if constexpr (hasEquality<T>)
                equalHandler = &equal;
            if constexpr (hasOrder<T>) {
                lessHandler = &less;
                lessEqualHandler = &lessEqual;
            }
        }
        const bool made = pushValueMetatable(L, typeKey<T>(), &collect, equalHandler, lessHandler, lessEqualHandler);
        if constexpr (std::is_same_v<T, QStringList>) {
            if (made)
                addStringListHandlers(L);
        }
    }
    static void push(lua_State* L, const T& value)
    {
        new (lua_newuserdata(L, sizeof(T))) T(value);
        pushMetatable(L);
        lua_setmetatable(L, -2);
    }
    // The value at `index`, null when it is none of this class.
    static T* pointer(lua_State* L, int index) { return static_cast<T*>(luaL_testudata(L, index, typeKey<T>())); }
    static T get(lua_State* L, int index)
    {
        if (T* value = pointer(L, index))
            return *value;
        pushMetatable(L);
        lua_pop(L, 1);
        throw LuaError{className(L, typeKey<T>()) + " expected"};
    }
    static bool matches(lua_State* L, int index) { return pointer(L, index) != nullptr; }

    static int collect(lua_State* L)
    {
        static_cast<T*>(lua_touserdata(L, 1))->~T();
        return 0;
    }
    static int equal(lua_State* L)
    {
        const T* first = pointer(L, 1);
        const T* second = pointer(L, 2);
        lua_pushboolean(L, first && second && *first == *second);
        return 1;
    }
    static int less(lua_State* L)
    {
        const T* first = pointer(L, 1);
        const T* second = pointer(L, 2);
        lua_pushboolean(L, first && second && *first < *second);
        return 1;
    }
    static int lessEqual(lua_State* L)
    {
        const T* first = pointer(L, 1);
        const T* second = pointer(L, 2);
        lua_pushboolean(L, first && second && !(*second < *first));
        return 1;
    }
};

// A list value: a copy owned by Lua or a view of a list the program keeps. It is read by
// index (from 1), measured with `#` and iterated with pairs and ipairs; it cannot be written.
template <class List>
struct ListValue
{
    const List* list;
    bool owned;

    using Element = std::decay_t<decltype(std::declval<const List&>().at(0))>;

    static const List& items(lua_State* L)
    {
        return *static_cast<ListValue*>(luaL_checkudata(L, 1, typeKey<ListValue>()))->list;
    }
    // Pushes element `position` (from 1), nil outside the list; false then.
    static bool pushElement(lua_State* L, const List& list, lua_Integer position)
    {
        if (position < 1 || position > lua_Integer(list.size())) {
            lua_pushnil(L);
            return false;
        }
        Value<Element>::push(L, list.at(int(position - 1)));
        return true;
    }
    static int index(lua_State* L)
    {
        const List& list = items(L);
        int isInteger = 0;
        const lua_Integer position = lua_tointegerx(L, 2, &isInteger);
        pushElement(L, list, isInteger ? position : 0);
        return 1;
    }
    static int length(lua_State* L)
    {
        lua_pushinteger(L, lua_Integer(items(L).size()));
        return 1;
    }
    static int next(lua_State* L)
    {
        const List& list = items(L);
        const lua_Integer position = lua_tointeger(L, 2) + 1;
        lua_pushinteger(L, position);
        return pushElement(L, list, position) ? 2 : 1;
    }
    static int pairs(lua_State* L)
    {
        luaL_checkudata(L, 1, typeKey<ListValue>());
        lua_pushcfunction(L, &ListValue::next);
        lua_pushvalue(L, 1);
        lua_pushinteger(L, 0);
        return 3;
    }
    static int readOnly(lua_State* L)
    {
        pushReadOnlyError(L);
        return lua_error(L);
    }
    static int collect(lua_State* L)
    {
        auto* value = static_cast<ListValue*>(luaL_checkudata(L, 1, typeKey<ListValue>()));
        if (value->owned)
            delete value->list;
        value->list = nullptr;
        return 0;
    }

    static void push(lua_State* L, const List* list, bool owned)
    {
        new (lua_newuserdata(L, sizeof(ListValue))) ListValue{list, owned};
        if (luaL_newmetatable(L, typeKey<ListValue>())) {
            const luaL_Reg handlers[] = {{"__index", &ListValue::index}, {"__len", &ListValue::length},
                                         {"__pairs", &ListValue::pairs}, {"__newindex", &ListValue::readOnly},
                                         {"__gc", &ListValue::collect}, {nullptr, nullptr}};
            luaL_setfuncs(L, handlers, 0);
            hideMetatable(L);
        }
        lua_setmetatable(L, -2);
    }
};

template <class E>
struct ListTraits
{
    static constexpr bool isObject = false;
    static void push(lua_State* L, const E& list) { ListValue<E>::push(L, new E(list), true); }
    static void pushView(lua_State* L, const E& list) { ListValue<E>::push(L, &list, false); }
};

template <class E>
struct Value<QList<E>> : ListTraits<QList<E>>
{
};
template <class E>
struct Value<QVector<E>> : ListTraits<QVector<E>>
{
};
// A string list is a value: a Lua-owned copy, also of a list the program keeps.
template <>
struct Value<QStringList> : ValueType<QStringList>
{
};

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
constexpr bool isObjectReference = std::is_lvalue_reference_v<T> && std::is_class_v<Bare<T>> && Value<Bare<T>>::isObject;

template <class T, class = void>
constexpr bool hasView = false;
template <class T>
constexpr bool hasView<T, std::void_t<decltype(&Value<T>::pushView)>> = true;

// One argument of a bound function, read from stack index `index`.
template <class A>
decltype(auto) argument(lua_State* L, int index)
{
    if constexpr (std::is_same_v<A, lua_State*>) {
        return L;
    } else if constexpr (isObjectReference<A>) {
        auto* object = Value<std::remove_reference_t<A>*>::get(L, index);
        if (!object)
            throw LuaError{className(L, typeKey<Bare<A>>()) + " expected, got nil"};
        return static_cast<A>(*object);
    } else {
        return Value<Bare<A>>::get(L, index);
    }
}

// Pushes a bound function's result; a reference to an object becomes its handle and a
// reference to a list a view of that list.
template <class R>
void pushResult(lua_State* L, R&& result)
{
    using Type = decltype(result);
    if constexpr (isObjectReference<Type>)
        Value<std::remove_reference_t<R>*>::push(L, &result);
    else if constexpr (std::is_lvalue_reference_v<R> && hasView<Bare<R>>)
        Value<Bare<R>>::pushView(L, result);
    else
        Value<Bare<R>>::push(L, result);
}

// Result and argument types of a bound function. A member function takes its object first.
template <class M>
struct CallOperator;
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...)>
{
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const> : CallOperator<R (C::*)(A...)>
{
};

template <class F>
struct Signature : CallOperator<decltype(&F::operator())>
{
};
template <class R, class... A>
struct Signature<R (*)(A...)>
{
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)>
{
    using Result = R;
    using Arguments = std::tuple<C*, A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const>
{
    using Result = R;
    using Arguments = std::tuple<const C*, A...>;
};

// Argument I of a call: the checked object `self` for the first argument of a member,
// otherwise the Lua value at stack index I + 1.
template <class A, std::size_t I, class Self>
decltype(auto) argumentAt(lua_State* L, Self* self)
{
    if constexpr (I == 0 && !std::is_void_v<Self>) {
        if constexpr (std::is_pointer_v<A>)
            return static_cast<A>(self);
        else
            return static_cast<A>(*self);
    } else {
        return argument<A>(L, int(I) + 1);
    }
}

template <class F, class R, class Self, class... A, std::size_t... I>
int invoke(F& function, lua_State* L, Self* self, std::tuple<A...>*, std::index_sequence<I...>)
{
    if constexpr (std::is_same_v<std::tuple<A...>, std::tuple<lua_State*>> && std::is_same_v<R, int>) {
        // A raw function: it pushes its own results and returns their count.
        return std::invoke(function, L);
    } else if constexpr (std::is_void_v<R>) {
        std::invoke(function, argumentAt<A, I>(L, self)...);
        return 0;
    } else {
        pushResult<R>(L, std::invoke(function, argumentAt<A, I>(L, self)...));
        return 1;
    }
}

// Raises the error of a member called without an object of its class, or with the handle
// of an object that is gone.
KV_EXPORT int raiseBadObject(lua_State* L, const char* key);
KV_EXPORT int raiseDeadObject(lua_State* L, const char* key);

// The object of a member's call, at stack index 1; null, with `state` saying why, when
// there is none.
template <class Self>
Self* selfAt(lua_State* L, HandleState* state)
{
    if constexpr (Value<Self>::isObject) {
        void* object = nullptr;
        *state = handleAt(L, 1, typeKey<Self>(), &object);
        return *state == HandleState::Live ? static_cast<Self*>(object) : nullptr;
    } else {
        Self* value = Value<Self>::pointer(L, 1);
        *state = value ? HandleState::Live : HandleState::Other;
        return value;
    }
}

template <class T, class = void>
constexpr bool hasMatches = false;
template <class T>
constexpr bool hasMatches<T, std::void_t<decltype(&Value<T>::matches)>> = true;

// Whether the Lua value at `index` has the kind of parameter A, for choosing an overload: an
// integer for integral and enumeration parameters (a float is none), a number for floating
// ones, a string or number for text, a live handle or value of the class for classes.
template <class A>
bool argumentMatches(lua_State* L, int index)
{
    using B = Bare<A>;
    if constexpr (std::is_same_v<B, bool>) {
        return !lua_isnone(L, index);
    } else if constexpr (std::is_integral_v<B> || std::is_enum_v<B>) {
        return lua_isinteger(L, index);
    } else if constexpr (std::is_floating_point_v<B>) {
        return lua_type(L, index) == LUA_TNUMBER;
    } else if constexpr (std::is_same_v<B, QString> || std::is_same_v<B, QByteArray>) {
        return lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER;
    } else if constexpr (isObjectReference<A>) {
        void* object = nullptr;
        return handleAt(L, index, typeKey<B>(), &object) == HandleState::Live;
    } else if constexpr (hasMatches<B>) {
        return Value<B>::matches(L, index);
    } else {
        return true;
    }
}

template <class Self, class... A, std::size_t... I>
bool argumentsMatch([[maybe_unused]] lua_State* L, std::tuple<A...>*, std::index_sequence<I...>)
{
    // A member's object is checked by the call itself.
    return ((I == 0 && !std::is_void_v<Self> ? true : argumentMatches<A>(L, int(I) + 1)) && ...);
}

// Callables tried in order: the first whose parameter count is the call's and whose
// parameters all match their arguments (argumentMatches) is called. `constructor` marks
// a `new`, whose colon form hands the type table first.
template <class... F>
struct Overloads
{
    std::tuple<F...> functions;
    bool constructor = false;
};

template <class T>
constexpr bool isOverloads = false;
template <class... F>
constexpr bool isOverloads<Overloads<F...>> = true;

template <class Self, class F>
bool tryOverload(F& function, lua_State* L, Self* self, int* results)
{
    using Sig = Signature<F>;
    using Arguments = typename Sig::Arguments;
    constexpr std::size_t count = std::tuple_size_v<Arguments>;
    if (lua_gettop(L) != int(count)
        || !argumentsMatch<Self>(L, static_cast<Arguments*>(nullptr), std::make_index_sequence<count>()))
        return false;
    *results = invoke<F, typename Sig::Result>(function, L, self, static_cast<Arguments*>(nullptr),
                                               std::make_index_sequence<count>());
    return true;
}

template <class Self, class F>
int callFunction(F& function, lua_State* L, Self* self)
{
    if constexpr (isOverloads<F>) {
        if (function.constructor && lua_type(L, 1) == LUA_TTABLE)
            lua_remove(L, 1);
        int results = 0;
        const bool called = std::apply(
            [&](auto&... overload) { return (tryOverload<Self>(overload, L, self, &results) || ...); },
            function.functions);
        if (!called)
            throw LuaError{QByteArray("no overload takes these ") + QByteArray::number(lua_gettop(L))
                           + " arguments"};
        return results;
    } else {
        using Sig = Signature<F>;
        using Arguments = typename Sig::Arguments;
        return invoke<F, typename Sig::Result>(function, L, self, static_cast<Arguments*>(nullptr),
                                               std::make_index_sequence<std::tuple_size_v<Arguments>>());
    }
}

// The Lua function of a bound callable; upvalue 1 holds the callable, upvalue 2 its name.
// `Self` is the class of a member's object, void for plain functions.
template <class F, class Self>
int call(lua_State* L)
{
    Self* self = nullptr;
    if constexpr (!std::is_void_v<Self>) {
        HandleState state = HandleState::Other;
        self = selfAt<Self>(L, &state);
        if (!self)
            return state == HandleState::Dead ? raiseDeadObject(L, typeKey<Self>()) : raiseBadObject(L, typeKey<Self>());
    }
    auto* function = static_cast<F*>(lua_touserdata(L, lua_upvalueindex(1)));
    int results = -1;
    try {
        results = callFunction<Self>(*function, L, self);
    } catch (const LuaError& error) {
        lua_pushfstring(L, "%s: %s", lua_tostring(L, lua_upvalueindex(2)), error.message.constData());
    } catch (const std::exception& error) {
        lua_pushstring(L, error.what());
    } catch (...) {
        lua_pushstring(L, "caught (...) exception");
    }
    // Raised here, after every C++ object of the call is destroyed.
    if (results < 0)
        return lua_error(L);
    return results;
}

template <class F>
int destroyFunction(lua_State* L)
{
    static_cast<F*>(lua_touserdata(L, 1))->~F();
    return 0;
}

// Pushes `function` as a Lua function; `name` appears in its error messages.
template <class Self = void, class F>
void pushFunction(lua_State* L, F function, const char* name)
{
    new (lua_newuserdata(L, sizeof(F))) F(std::move(function));
    if constexpr (!std::is_trivially_destructible_v<F>) {
        // Keyed by the destructor's address: type names of local classes need not be unique.
        void* const key = reinterpret_cast<void*>(&destroyFunction<F>);
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TNIL) {
            lua_pop(L, 1);
            lua_createtable(L, 0, 1);
            lua_pushcfunction(L, &destroyFunction<F>);
            lua_setfield(L, -2, "__gc");
            lua_pushvalue(L, -1);
            lua_rawsetp(L, LUA_REGISTRYINDEX, key);
        }
        lua_setmetatable(L, -2);
    }
    lua_pushstring(L, name);
    lua_pushcclosure(L, &call<F, Self>, 2);
}

template <class T>
void push(lua_State* L, const T& value)
{
    Value<std::decay_t<T>>::push(L, value);
}

} // namespace LuaDetail

// A table of a Lua state, kept in the state's registry while the handle lives.
class KV_EXPORT LuaTable
{
public:
    // The table at stack index `index`.
    LuaTable(lua_State* L, int index);
    LuaTable(const LuaTable& other);
    LuaTable& operator=(const LuaTable& other);
    ~LuaTable();

    lua_State* state() const { return m_state; }
    void push() const;

    // The sub-table `name`, made when the key holds no table.
    LuaTable table(const char* name);

    template <class V>
    void set(const char* name, const V& value)
    {
        push();
        LuaDetail::push(m_state, value);
        lua_setfield(m_state, -2, name);
        lua_pop(m_state, 1);
    }
    // `function` is a function pointer, a member function pointer or a callable object; a
    // callable taking only a lua_State* and returning int pushes its own results.
    template <class F>
    void setFunction(const char* name, F function)
    {
        setFunction(name, std::move(function), QByteArray(name));
    }
    // As above, `errorName` naming the function in its errors.
    template <class F>
    void setFunction(const char* name, F function, const QByteArray& errorName)
    {
        push();
        LuaDetail::pushFunction(m_state, std::move(function), errorName.constData());
        lua_setfield(m_state, -2, name);
        lua_pop(m_state, 1);
    }
    // A read-only table of integers under `name`: reads go to the enumerators, writes raise
    // an error, and pairs yields nothing.
    void setEnumeration(const char* name, std::initializer_list<std::pair<const char*, lua_Integer>> enumerators);

    // The class T under `name`: a type table without constructor for its functions, and
    // the members its handles show.
    template <class T>
    LuaUsertype<T> usertype(const char* name);
    // The value usertype T under `name`: a type table for `new` and its functions, and the
    // fields, members and handlers its values show.
    template <class T>
    LuaUsertype<T> valueType(const char* name);

private:
    lua_State* m_state;
    int m_reference;
};

// Registers the members of class T; members are looked up in the class, then in its bases
// in the order they were added.
template <class T>
class LuaUsertype
{
public:
    LuaUsertype(const LuaTable& type, const char* name) : m_type(type), m_name(name) {}

    // A property read with `getter` (a const member function or a callable taking the
    // object); assigning it raises an error.
    template <class G>
    LuaUsertype& property(const char* name, G getter)
    {
        return member("getters", name, std::move(getter));
    }
    // A property written with `setter` (a member function or a callable taking the object
    // and the value); its result is dropped.
    template <class G, class S>
    LuaUsertype& property(const char* name, G getter, S setter)
    {
        property(name, std::move(getter));
        return member("setters", name, std::move(setter));
    }
    // A method: object:name(arguments), the object first.
    template <class F>
    LuaUsertype& method(const char* name, F function)
    {
        return member("methods", name, std::move(function));
    }
    // A method of several forms, chosen by the count and kinds of the arguments (the object
    // counted); no matching form is a Lua error that changes nothing.
    template <class... F>
    LuaUsertype& overloads(const char* name, F... functions)
    {
        return member("methods", name, LuaDetail::Overloads<F...>{{std::move(functions)...}});
    }
    // A data member of a value usertype, read and written as a field.
    template <class M>
    LuaUsertype& field(const char* name, M T::*pointer)
    {
        return property(name, [pointer](const T& value) { return value.*pointer; },
                        [pointer](T& value, M field) { value.*pointer = field; });
    }
    // `new` of a value usertype: the callables (each giving a T) are its forms, chosen as
    // overloads() chooses; Type.new(...) and Type:new(...) alike.
    template <class... F>
    LuaUsertype& constructors(F... functions)
    {
        m_type.setFunction("new", LuaDetail::Overloads<F...>{{std::move(functions)...}, true}, qualified("new"));
        return *this;
    }
    // `new` raises the error of a class without constructor: for value usertypes whose
    // values come only from the program.
    LuaUsertype& notConstructible()
    {
        lua_State* L = m_type.state();
        m_type.push();
        lua_pushstring(L, m_name.constData());
        lua_pushcclosure(L, &LuaDetail::raiseNotConstructible, 1);
        lua_setfield(L, -2, "new");
        lua_pop(L, 1);
        return *this;
    }
    // A handler of the class's metatable ("__bor", "__tostring"): a callable as a function.
    template <class F>
    LuaUsertype& meta(const char* name, F function)
    {
        lua_State* L = m_type.state();
        LuaDetail::pushHandleMetatable(L, LuaDetail::typeKey<T>());
        LuaDetail::pushFunction(L, std::move(function), qualified(name).constData());
        lua_setfield(L, -2, name);
        lua_pop(L, 1);
        return *this;
    }
    // Handles of T are guarded by the guards `maker` makes.
    LuaUsertype& guard(LuaDetail::GuardMaker maker)
    {
        LuaDetail::setGuardMaker(m_type.state(), LuaDetail::typeKey<T>(), maker);
        return *this;
    }
    // A function of the type table: Type.name(arguments).
    template <class F>
    LuaUsertype& function(const char* name, F function)
    {
        m_type.setFunction(name, std::move(function));
        return *this;
    }
    // Handles of T show the members of B too and are taken where a B is expected.
    template <class B>
    LuaUsertype& base()
    {
        static_assert(std::is_base_of_v<B, T>, "a base of the class");
        LuaDetail::addBase(m_type.state(), LuaDetail::typeKey<T>(), LuaDetail::typeKey<B>(),
                           [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); });
        return *this;
    }

private:
    // "Type.member", as errors name a member.
    QByteArray qualified(const char* member) const { return m_name + '.' + member; }

    template <class F>
    LuaUsertype& member(const char* table, const char* name, F function)
    {
        lua_State* L = m_type.state();
        LuaDetail::pushFunction<T>(L, std::move(function), qualified(name).constData());
        LuaDetail::setMember(L, LuaDetail::typeKey<T>(), table, name);
        return *this;
    }

    LuaTable m_type;
    QByteArray m_name;
};

template <class T>
LuaUsertype<T> LuaTable::usertype(const char* name)
{
    static_assert(LuaDetail::Value<T>::isObject, "usertypes are object classes");
    LuaDetail::setClassName(m_state, LuaDetail::typeKey<T>(), name);
    push();
    lua_newtable(m_state);
    lua_pushvalue(m_state, -1);
    lua_setfield(m_state, -3, name);
    LuaTable type(m_state, -1);
    lua_pop(m_state, 2);
    return LuaUsertype<T>(type, name).notConstructible();
}

template <class T>
LuaUsertype<T> LuaTable::valueType(const char* name)
{
    static_assert(!LuaDetail::Value<T>::isObject, "value usertypes have a Value of their own");
    LuaDetail::Value<T>::pushMetatable(m_state);
    lua_pop(m_state, 1);
    LuaDetail::setClassName(m_state, LuaDetail::typeKey<T>(), name);
    push();
    lua_newtable(m_state);
    lua_pushvalue(m_state, -1);
    lua_setfield(m_state, -3, name);
    LuaTable type(m_state, -1);
    lua_pop(m_state, 2);
    return LuaUsertype<T>(type, name);
}

} // namespace KV
