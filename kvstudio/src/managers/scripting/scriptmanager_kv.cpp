/*
 * Gives scripts the program functions of `KV`: finding engines, reaching the open projects, and
 * making or opening projects. Lookups ask KV::Interface or EEngine afresh on each call, so a
 * script sees the program as it is at that moment, and they give null or 0 when there is nothing
 * to ask. Making and opening go through the ProjectOpener that registerKV() stores in its
 * functions.
 */
#include "scriptmanager.h"

#include "managers/scripting/projectopener.h"
#include "shell/eengine.h"

#include "kv/core/interface.h"
#include "kv/engineapi/engine.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

namespace KVS {

namespace {

// Names from scripts: the bytes up to the first zero byte, as UTF-8.
QString scriptName(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes.constData());
}

KV::Engine* engineByName(const QByteArray& name)
{
    // The shell's EEngine is only the way in; scripts get the core engine it wraps, or null for an
    // unknown name.
    EEngine* wrapper = EEngine::fromName(scriptName(name));
    return wrapper ? wrapper->engine() : nullptr;
}

KV::Project* projectAt(lua_Integer index)
{
    const KV::Interface* application = KV::Interface::instance();
    // Indexes start at 0, unlike Lua's own: with three projects 0 to 2 are valid. The range is
    // checked on the signed value, since -1 cast to unsigned would be a huge index.
    if (!application || index < 0 || index >= lua_Integer(application->projectCount()))
        return nullptr;
    return application->projectAt(unsigned(index));
}

// Syntax highlighting and the code model of the project's definition files.
constexpr unsigned scriptProjectFlags = 2 | 4;

KV::Project* emptyProject(ProjectOpener* projects, const QByteArray& engineName, int type)
{
    EEngine* wrapper = EEngine::fromName(scriptName(engineName));
    return projects && wrapper ? projects->newProject(wrapper, type, scriptProjectFlags) : nullptr;
}

// projectFromFile(path, flag) or projectFromFile(parent, path, flag): a parent project or nil,
// a string and a boolean; anything else is refused before anything is opened.
int projectFromFile(lua_State* L, ProjectOpener* projects)
{
    const int count = lua_gettop(L);
    // The path is always next to last: slot 1 of two arguments, slot 2 of three.
    const int first = count - 1;
    // lua_type() is strict, so a number is refused as a path although Lua could convert it. The
    // count comes first, which keeps the slots looked at within the arguments.
    if ((count != 2 && count != 3) || lua_type(L, first) != LUA_TSTRING || lua_type(L, count) != LUA_TBOOLEAN)
        throw KV::LuaError{"a path and a flag expected, or a parent project, a path and a flag"};
    KV::ParentProject* parent = count == 3 ? KV::LuaDetail::Value<KV::ParentProject*>::get(L, 1) : nullptr;
    const QString path = scriptName(KV::LuaDetail::Value<QByteArray>::get(L, first));
    // A true flag gives 7 and a false one 6; the added 1 keeps the file out of the recent-projects
    // history.
    const unsigned flags = scriptProjectFlags | (lua_toboolean(L, count) ? 1 : 0);
    KV::Project* project =
        projects ? projects->openProject(parent, *KV::FileSystemArchive::instance(), path, flags) : nullptr;
    KV::LuaDetail::push(L, project);
    return 1;
}

int engineList(lua_State* L)
{
    const Engines& engines = *EEngine::list();
    lua_createtable(L, 0, engines.size());
    for (auto engine = engines.cbegin(); engine != engines.cend(); ++engine) {
        KV::LuaDetail::push(L, engine.key());
        KV::LuaDetail::push(L, engine.value()->engine());
        // With key and value pushed, the table sits at -3. lua_rawset() pops both, leaving the
        // table on top for the next round and as the result.
        lua_rawset(L, -3);
    }
    return 1;
}

} // namespace

void Script::registerKV(KV::LuaTable& table, ProjectOpener* projects)
{
    table.setFunction("currentEngine", []() -> KV::Engine* {
        const KV::Interface* application = KV::Interface::instance();
        return application ? application->currentEngine() : nullptr;
    });
    table.setFunction("engineByName", &engineByName);
    table.setFunction("engineList", &engineList);
    table.setFunction("currentProject", []() -> KV::Project* {
        const KV::Interface* application = KV::Interface::instance();
        return application ? application->currentProject() : nullptr;
    });
    table.setFunction("projectAt", &projectAt);
    // Loops run from 0 to projectCount() - 1 to match projectAt().
    table.setFunction("projectCount", []() -> unsigned {
        const KV::Interface* application = KV::Interface::instance();
        return application ? application->projectCount() : 0;
    });
    // The pointer is captured, not the opener, so the opener must outlive the state; it may be
    // null.
    table.setFunction("emptyProject", [projects](const QByteArray& engineName, int type) {
        return emptyProject(projects, engineName, type);
    });
    // Takes the raw state because the number of arguments varies.
    table.setFunction("projectFromFile", [projects](lua_State* L) { return projectFromFile(L, projects); });
}

} // namespace KVS
