/*
 * Binds the core's types to Lua: each register function fills the given table with types and
 * enumerations, and registerScriptClasses runs them all. Many members go straight to a C++ member
 * function; lambdas and free functions step in where, for example, a number must become an enum or
 * an index needs checking. Archives carry a guard: archiveInstance adopts what an extension makes,
 * the guard keeps its serial, and after the script's release that serial no longer matches.
 */
#include "scriptclasses.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/jobstats.h"
#include "kv/engineapi/debugger.h"
#include "kv/engineapi/emulator.h"
#include "kv/engineapi/engine.h"
#include "kv/engineapi/variable.h"
#include "kv/extension/archiveextension.h"
#include "kv/extension/extensionmanager.h"
#include "kv/media/sharemode.h"
#include "kv/models/organizableobject.h"
#include "kv/models/propertyitem.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "kv/script/luastate.h"
#include "kv/script/scriptarchives.h"
#include "kv/script/scriptvalues.h"

#include <QFileInfo>

namespace KV {

namespace {

// An archive handle lives until the script releases the archive.
bool archiveAlive(const void* archive, const void* archives, quint64 serial)
{
    return static_cast<const ScriptArchives*>(archives)->isAlive(archive, serial);
}

LuaDetail::Guard archiveGuard(lua_State* L, void* archive)
{
    ScriptArchives& archives = ScriptArchives::of(L);
    // The serial is read when the guard is made, so an archive has to be adopted before its first
    // handle. One that the script only reached gets 0 and is judged by the released set alone. The
    // address of `archives` holds as long as the state, since the registry keeps the userdata and
    // Lua does not move it.
    return LuaDetail::Guard{&archiveAlive, &archives, archives.serialOf(archive)};
}

// The archive of the first archive extension whose suffix is the path's, else the file
// system's. An archive an extension made belongs to the script until it releases it.
Archive* archiveInstance(lua_State* L, const QString& path, bool readOnly)
{
    // Only the last suffix counts, in lower case: `Pack.ZIP` gives `zip` and `a.tar.gz` gives
    // `gz`.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QList<Extension*> extensions = ExtensionManager::list(Extension::TypeArchive);
    for (Extension* extension : extensions) {
        if (QString::fromLatin1(extension->extension()).toLower() != suffix)
            continue;
        Archive* archive = static_cast<ArchiveExtension*>(extension)->archive(path, readOnly);
        // The first match ends the search: if its extension gives null, nothing is adopted and the
        // null is returned, without trying later extensions or the file system.
        if (archive)
            ScriptArchives::of(L).adopt(archive);
        return archive;
    }
    // This instance is not adopted here, so the script holds no reference of it to give back.
    return FileSystemArchive::instance();
}

// Insertion by the list's own order: ties keep their order.
void autoOrganize(OrganizableObject* list)
{
    list->beginChange();
    // Rows before `i` are already in order. Row `i` moves to the first of them that it sorts
    // strictly below; equal rows are passed over, which keeps ties in order. With 3, 1, 2 the move
    // of row 1 to 0 gives 1, 3, 2, and that of row 2 to 1 gives 1, 2, 3.
    for (int i = 1; i < list->rowCount(); ++i) {
        for (int j = 0; j < i; ++j) {
            if (list->compare(unsigned(i), unsigned(j)) < 0) {
                list->move(unsigned(i), unsigned(j));
                // The move has put another item at row `i`, so comparing further would test the
                // wrong one.
                break;
            }
        }
    }
    list->endChange();
}

void checkIndex(const OrganizableObject* list, unsigned index)
{
    // An empty list refuses every index. In a list of 3, index 2 passes and 3 throws.
    if (index >= unsigned(list->rowCount()))
        throw LuaError{"index " + QByteArray::number(index) + " outside the list of "
                       + QByteArray::number(list->rowCount())};
}

// Engine:singleFileFilters(): a new table of file kind -> filter text.
int engineFilters(lua_State* L)
{
    const Engine* engine = LuaDetail::Value<Engine*>::get(L, 1);
    const QMap<int, QString> filters = engine->singleFileFilters();
    lua_createtable(L, 0, filters.size());
    for (auto filter = filters.cbegin(); filter != filters.cend(); ++filter) {
        LuaDetail::pushText(L, filter.value());
        // The text is on top with the table below it, hence -2. The call pops the text, which
        // leaves the table on top for the next round and for the return.
        lua_rawseti(L, -2, filter.key());
    }
    return 1;
}

void registerArchive(LuaTable& table)
{
    table.usertype<Archive>("Archive")
        .guard(&archiveGuard)
        .property("name", &Archive::name)
        .property("path", &Archive::path)
        .method("absoluteFilePath", &Archive::absoluteFilePath)
        .method("absoluteFileName", &Archive::absoluteFileName)
        .method("entries",
                [](const Archive* archive, const QString& folder, const QStringList& patterns,
                   QDir::Filters filters, QDir::SortFlags sort) {
                    return archive->entries(folder, patterns, filters, sort);
                })
        .method("openFile",
                [](Archive* archive, const QString& name, int mode) {
                    return archive->openFile(name, QIODevice::OpenMode(mode));
                })
        .method("closeFile", [](Archive* archive, QIODevice* device) {
            if (device)
                archive->closeFile(device);
        })
        .method("removeFile", &Archive::removeFile)
        .method("renameFile", &Archive::renameFile)
        .method("flush", &Archive::flush)
        .property("isReadOnly", &Archive::isReadOnly)
        .method("isWritable", &Archive::isWritable)
        .method("fileExists", &Archive::fileExists)
        .method("directoryExists", &Archive::directoryExists)
        .method("release", [](Archive* archive, lua_State* L) { ScriptArchives::of(L).release(archive); })
        .function("instance", [](lua_State* L) -> int {
            // `instance` is called without a handle, so the path is argument 1. A missing second
            // argument reads as false, which asks for an archive that is not read-only.
            const QString path = LuaDetail::toText(L, 1);
            LuaDetail::push(L, archiveInstance(L, path, lua_toboolean(L, 2)));
            return 1;
        });
    table.setEnumeration("OpenFlags", {{"ReadOnly", QIODevice::ReadOnly},
                                       {"WriteOnly", QIODevice::WriteOnly},
                                       {"ReadWrite", QIODevice::ReadWrite}});
    table.setEnumeration("ShareMode", {{"Share", Share}, {"NoShare", NoShare}, {"AskToShare", AskToShare}});
}

void registerDebuggers(LuaTable& table)
{
    table.usertype<Variable>("Variable")
        .property("name", &Variable::name)
        .property("value", &Variable::value, &Variable::setValue);
    // The stepping members and `liveUpdateRate` are registered once here; `Debugger` and
    // `Emulator` name this type as their base instead of repeating them.
    table.usertype<BasicDebugger>("DebuggerBase")
        .property("liveUpdateRate", &BasicDebugger::liveUpdateRate, &BasicDebugger::setLiveUpdateRate)
        .method("stepOver", &BasicDebugger::stepOver)
        .method("stepInto", &BasicDebugger::stepInto)
        .method("stepOut", &BasicDebugger::stepOut)
        .method("stepFrame", &BasicDebugger::stepFrame)
        .method("stop", &BasicDebugger::stop)
        .method("variable", &BasicDebugger::variable);
    table.usertype<Debugger>("Debugger")
        .base<BasicDebugger>()
        .method("start", &Debugger::start)
        .method("interrupt", &Debugger::interrupt)
        .method("resume", &Debugger::resume);
    table.usertype<Emulator>("Emulator")
        .base<BasicDebugger>()
        .property("frameEnded", &Emulator::frameEnded)
        .method("canRun", &Emulator::canRun)
        .method("start", &Emulator::start);
}

void registerEngine(LuaTable& table)
{
    table.usertype<Engine>("Engine")
        .property("path", &Engine::path)
        .method("queryString",
                [](const Engine* engine, int type, unsigned index) {
                    return engine->queryString(Engine::StringType(type), index);
                })
        .method("singleFileFilters", &engineFilters)
        .method("createFile", &Engine::createFile);
    table.usertype<JobStats>("Progress")
        .property("wasCancelled", &JobStats::wasCancelled)
        .method("error", &JobStats::error)
        .method("setMaximum", &JobStats::setMaximum)
        .method("setValue", &JobStats::setValue)
        .method("incrementValue", &JobStats::incrementValue);
}

void registerLists(LuaTable& table)
{
    table.usertype<OrganizableObject>("Organizable")
        .method("move", &OrganizableObject::move)
        .method("compare",
                [](const OrganizableObject* list, unsigned left, unsigned right) {
                    checkIndex(list, left);
                    checkIndex(list, right);
                    return list->compare(left, right);
                })
        .method("autoOrganize", &autoOrganize);
    table.usertype<PropertyItem>("PropertyItem")
        .method("propertyCount", [](const PropertyItem* item) { return item->propertyNames().size(); })
        .method("propertyName",
                [](const PropertyItem* item, unsigned index) {
                    // The names are fetched anew on each call. Valid indices run from 0 to
                    // `propertyCount` - 1; any other gives an empty string rather than an error,
                    // unlike `compare` above.
                    const QStringList names = item->propertyNames();
                    return index < unsigned(names.size()) ? names.at(int(index)) : QString();
                })
        .method("propertyValue", &PropertyItem::property)
        .method("setPropertyValue", &PropertyItem::setProperty);
}

void registerColours(LuaTable& table)
{
    using Byte = std::uint8_t;
    // The short field names reach the same members as the long ones, so writing `r` changes `red`.
    // A single number is read as 0xRRGGBB: 0xFF8000 gives 255, 128 and 0. Each Byte cast keeps the
    // low 8 bits, so anything above the lowest 24 bits is ignored and a component of 256 becomes
    // 0.
    table.valueType<RGB>("RGB")
        .field("red", &RGB::red)
        .field("green", &RGB::green)
        .field("blue", &RGB::blue)
        .field("r", &RGB::red)
        .field("g", &RGB::green)
        .field("b", &RGB::blue)
        .constructors([]() { return RGB(); },
                      [](lua_Integer rgb) { return RGB(Byte(rgb >> 16), Byte(rgb >> 8), Byte(rgb)); },
                      [](const RGB& colour) { return colour; },
                      [](lua_Integer r, lua_Integer g, lua_Integer b) { return RGB(Byte(r), Byte(g), Byte(b)); });
    // The component form needs four numbers here, alpha last. A single number is cut to its low 32
    // bits, and RGBA's own constructor splits them.
    table.valueType<RGBA>("RGBA")
        .field("red", &RGBA::red)
        .field("green", &RGBA::green)
        .field("blue", &RGBA::blue)
        .field("alpha", &RGBA::alpha)
        .field("r", &RGBA::red)
        .field("g", &RGBA::green)
        .field("b", &RGBA::blue)
        .field("a", &RGBA::alpha)
        .method("fromRGB", &RGBA::fromRGB)
        .method("toRGB", &RGBA::toRGB)
        .constructors([]() { return RGBA(); }, [](lua_Integer argb) { return RGBA(std::uint32_t(argb)); },
                      [](const RGB& colour) { return RGBA(colour); }, [](const RGBA& colour) { return colour; },
                      [](lua_Integer r, lua_Integer g, lua_Integer b, lua_Integer a) {
                          return RGBA(Byte(r), Byte(g), Byte(b), Byte(a));
                      });
}

} // namespace

void registerScriptClasses(LuaTable& table)
{
    // `Archive.entries` takes the `StringList`, `Filters` and `SortFlags` values registered by
    // this part, and `openFile` hands out its `File`.
    registerQtScriptClasses(table);
    registerProjScriptClasses(table);
    registerCodeBaseScriptClasses(table);
    registerCodeScriptClasses(table);
    registerArchive(table);
    registerDebuggers(table);
    registerEngine(table);
    registerLists(table);
    registerColours(table);
}

} // namespace KV
