/*
 * Gives scripts functions to look up engines and projects. Each function asks EEngine or the
 * EInterface instance at the moment of the call, so nothing is cached between calls. Without an
 * EInterface instance the project functions and currentEngine answer null or 0.
 */
#include "scriptman.h"

#include "eengine.h"
#include "einterface.h"

#include "engine.h"
#include "project.h"

namespace KVS {

namespace {

// Names from scripts: the bytes up to the first zero byte, as Latin-1.
QString latin1Name(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.constData());
}

KV::Engine* engineByName(const QByteArray& name)
{
    EEngine* wrapper = EEngine::fromName(latin1Name(name));
    return wrapper ? wrapper->engine() : nullptr;
}

KV::Project* projectAt(lua_Integer index)
{
    EInterface* window = EInterface::instance();
    // The range is checked on the full lua_Integer before the cast to unsigned, which could
    // otherwise wrap a large index into a valid one. With 3 projects 0 to 2 pass, while -1 and 3
    // give null.
    if (!window || index < 0 || index >= lua_Integer(window->projectCount()))
        return nullptr;
    return window->projectAt(unsigned(index));
}

int engineList(lua_State* L)
{
    const Engines& engines = *EEngine::list();
    lua_createtable(L, 0, engines.size());
    for (auto engine = engines.cbegin(); engine != engines.cend(); ++engine) {
        KV::LuaDetail::push(L, engine.key());
        KV::LuaDetail::push(L, engine.value()->engine());
        // With key and value pushed, the table lies at -3; lua_rawset() pops both, leaving the
        // table on top for the next round.
        lua_rawset(L, -3);
    }
    return 1;
}

} // namespace

void Script::registerKV(KV::LuaTable& table)
{
    table.setFunction("currentEngine", []() -> KV::Engine* {
        EInterface* window = EInterface::instance();
        return window ? window->currentEngine() : nullptr;
    });
    table.setFunction("engineByName", &engineByName);
    table.setFunction("engineList", &engineList);
    table.setFunction("currentProject", []() -> KV::Project* {
        EInterface* window = EInterface::instance();
        return window ? window->currentProject() : nullptr;
    });
    table.setFunction("projectAt", &projectAt);
    table.setFunction("projectCount", []() -> unsigned {
        EInterface* window = EInterface::instance();
        return window ? window->projectCount() : 0;
    });
}

} // namespace KVS
