// Calls from Lua into bound objects: property reads through a base, method calls with
// text, and iterating a list value.
#include "kv/script/luastate.h"
#include "kv/script/scriptclasses.h"

#include <benchmark/benchmark.h>

namespace {

// Bound as the base class, so a script reaches label and grow on a Holder only through the
// inheritance lookup.
struct Named
{
    QString name = QStringLiteral("kfm");
    int size = 3;
    QString label() const { return name; }
    int grow(int by) { return size += by; }
};

struct Holder : Named
{
    // Plain pointers that are not owned; runLoop fills the list with the holder's own address.
    QList<Named*> items;
};

// Runs one loop of 1000 script steps per iteration.
void runLoop(benchmark::State& state, const char* body)
{
    KV::LuaState lua;
    lua.openLibraries();
    KV::LuaTable kv = lua.globals().table("KV");
    kv.usertype<Named>("Named").property("label", &Named::label).method("grow", &Named::grow);
    // The getter returns a reference, so reading items in C++ does not itself copy the 1000
    // pointers.
    kv.usertype<Holder>("Holder").base<Named>().property("items", [](const Holder& h) -> const QList<Named*>& {
        return h.items;
    });
    Holder holder;
    // One object listed 1000 times gives ipairs its 1000 steps without 1000 objects to make.
    for (int i = 0; i < 1000; ++i)
        holder.items << &holder;
    lua.globals().set("holder", &holder);
    // The body becomes the global function step once, before timing, so the loop below measures
    // calls and not the parsing of the script.
    lua.run(QByteArray("function step() ") + body + " end");
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.call("step").valid);
    // Holds only while a body does exactly 1000 steps for each call; a body with another count
    // needs another factor here.
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_LuaBasePropertyRead(benchmark::State& state)
{
    runLoop(state, "local n = 0 for i = 1, 1000 do n = n + #holder.label end return n");
}
BENCHMARK(BM_LuaBasePropertyRead)->Unit(benchmark::kMicrosecond);

void BM_LuaMethodCall(benchmark::State& state)
{
    // The holder outlives the iterations, so size keeps growing: from 3 to 1003 after the first
    // call of step.
    runLoop(state, "for i = 1, 1000 do holder:grow(1) end");
}
BENCHMARK(BM_LuaMethodCall)->Unit(benchmark::kMicrosecond);

void BM_LuaListIteration(benchmark::State& state)
{
    runLoop(state, "local n = 0 for i, item in ipairs(holder.items) do n = n + 1 end return n");
}
BENCHMARK(BM_LuaListIteration)->Unit(benchmark::kMicrosecond);

// A script state with the five libraries and the core's classes, against a bare state
// with the same five libraries.
void BM_LuaNewStateWithCoreClasses(benchmark::State& state)
{
    // The state is made and destroyed inside the loop, so closing it is timed too, as lua_close is
    // in the bare variant.
    for (auto _ : state) {
        KV::LuaState lua;
        lua.openLibraries();
        KV::LuaTable kv = lua.globals().table("KV");
        KV::registerScriptClasses(kv);
        benchmark::DoNotOptimize(lua.state());
    }
}
BENCHMARK(BM_LuaNewStateWithCoreClasses)->Unit(benchmark::kMicrosecond);

void BM_LuaNewStateFiveLibraries(benchmark::State& state)
{
    const luaL_Reg libraries[] = {{"_G", luaopen_base},
                                  {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (auto _ : state) {
        lua_State* L = luaL_newstate();
        for (const luaL_Reg& library : libraries) {
            // The final 1 also stores the module as a global; luaL_requiref leaves a copy of it on
            // the stack, which the pop removes.
            luaL_requiref(L, library.name, library.func, 1);
            lua_pop(L, 1);
        }
        benchmark::DoNotOptimize(L);
        lua_close(L);
    }
}
BENCHMARK(BM_LuaNewStateFiveLibraries)->Unit(benchmark::kMicrosecond);

} // namespace
