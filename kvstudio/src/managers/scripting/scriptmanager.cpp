/*
 * Runs Lua code in a state whose bindings are chosen by flags, and keeps an index of the installed
 * scripts. A Script fills the state's `KV` table once, in its constructor. fromFile() then
 * resolves a path and hands the text to fromString(), and call() and operator[] reach the globals
 * which that chunk left in the same state. ScriptManager is independent of any run: it scans the
 * script folders into one list per origin and answers queries from those lists until the next
 * update().
 */
#include "scriptmanager.h"

#include "shell/application.h"
#include "shell/eengine.h"

#include "kv/engineapi/engine.h"
#include "kv/script/scriptclasses.h"
#include "kv/project/simplemessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextStream>

namespace KVS {

ScriptObjectDestroyer::ScriptObjectDestroyer() = default;

ScriptObjectDestroyer::~ScriptObjectDestroyer()
{
    // Done in the body because `list` and the objectDestroyed connections still work here; by the
    // time the QObject base is destroyed, `list` is gone.
    destroyAll();
}

void ScriptObjectDestroyer::addObject(QObject* object)
{
    list.append(object);
    // Something else, such as a Qt parent, may delete the object first. Without this connection
    // its dangling pointer would be deleted again by destroyAll().
    connect(object, &QObject::destroyed, this, &ScriptObjectDestroyer::objectDestroyed);
}

void ScriptObjectDestroyer::objectDestroyed(QObject* object)
{
    // The signal comes from the QObject destructor, so `object` is good only as an address to
    // compare.
    list.removeAll(object);
}

// The list is read afresh on each round because one delete can remove several entries. With
// [child, parent] the parent is taken and deleted, its child goes with it and leaves the list, and
// the loop ends after one round.
void ScriptObjectDestroyer::destroyAll()
{
    // Deleting an object drops it and its tracked children from the list through
    // objectDestroyed, so nothing is deleted twice.
    while (!list.isEmpty())
        delete list.takeLast();
}

// m_destroyer reads m_ownDestroyer, so the header must keep declaring m_ownDestroyer first:
// members are initialised in declaration order.
Script::Script(unsigned flags, ScriptObjectDestroyer* destroyer, ProjectOpener* projects)
    : m_ownDestroyer(destroyer ? nullptr : new ScriptObjectDestroyer),
      m_destroyer(destroyer ? destroyer : m_ownDestroyer.get())
{
    m_lua.openLibraries();
    KV::LuaTable kv = m_lua.globals().table("KV");
    // Both APIs build on the preset Qt bindings, so either flag brings them in, and flags 1 | 4
    // still register them once.
    if (flags & (QtBindings | PresetBindings))
        registerPresetQt(kv, m_destroyer);
    if (flags & PresetBindings)
        registerPreset(kv);
    if (flags & CoreBindings) {
        KV::registerScriptClasses(kv);
        // Covers the engines listed at this moment; one loaded later is unknown to this state.
        for (EEngine* engine : qAsConst(*EEngine::list()))
            engine->engine()->registerScriptClasses(m_lua);
        registerKV(kv, projects);
    }
    if (flags & QtBindings)
        registerQt(kv, m_destroyer);
}

Script::~Script()
{
    // The tracked objects go while the state that made them is still open.
    m_ownDestroyer.reset();
}

bool Script::fromFile(const QString& path, KV::LuaResult* result)
{
    QString file = path;
    const QFileInfo given(path);
    // A folder of that name does not count as the script. With the resource folder "/res", a
    // `path` of "tools/a" that is no file becomes "/res/tools/a.lua".
    if (!given.exists() || given.isDir()) {
        file = Application::resourceFolder() + QLatin1Char('/') + path + QStringLiteral(".lua");
        m_lua.globals().set("_SCRIPT", path.toUtf8());
    }
    // Set before the run so that the chunk can already read it.
    m_lua.globals().set("ScriptPath", QFileInfo(file).absolutePath());
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&source);
    return fromString(stream.readAll(), result);
}

bool Script::fromString(const QString& code, KV::LuaResult* result)
{
    KV::LuaResult run = m_lua.run(code.toUtf8());
    // Read before `run` is moved into `*result`, which is filled for a failed run too.
    const bool valid = run.valid;
    if (!valid)
        showError(run.error);
    if (result)
        *result = std::move(run);
    return valid;
}

bool Script::call(const char* name)
{
    const KV::LuaResult result = m_lua.call(name);
    if (!result.valid)
        showError(result.error);
    return result.valid;
}

QString Script::operator[](const char* name) const
{
    return m_lua.globalText(name);
}

void Script::showError(const QString& text)
{
    // The box is modal, so a failed run returns to its caller only after the user closes it.
    QMessageBox::critical(Application::mainWindow(), tr("Script error!"), text, QMessageBox::Ok);
}

ScriptManager::ScriptManager()
{
    update();
}

ScriptManager* ScriptManager::instance()
{
    // The first call scans, so the resource folder and the engine list must be ready by then;
    // engines loaded afterwards need an update().
    static ScriptManager manager;
    return &manager;
}

void ScriptManager::update()
{
    // updateFromPath() only appends, so without this a rescan would list each origin twice.
    m_lists.clear();
    const QString resources = Application::resourceFolder();
    updateFromPath(resources + QStringLiteral("/scripts/"), nullptr);
    const Engines& engines = *EEngine::list();
    // Iterators are used because the key names the folder: an engine under "demo" is scanned at
    // engines/demo/scripts/.
    for (auto engine = engines.cbegin(); engine != engines.cend(); ++engine)
        updateFromPath(resources + QStringLiteral("/engines/") + engine.key() + QStringLiteral("/scripts/"),
                       engine.value()->engine());
}

namespace {

bool isScript(const QFileInfo& file)
{
    return file.fileName().endsWith(QStringLiteral(".lua"), Qt::CaseInsensitive);
}

// The scripts of one category folder: its own files and those of its sub-folders, one level
// deep, a sub-folder's by "sub-folder/name".
QStringList categoryScripts(const QDir& category)
{
    QStringList names;
    // Sorting is by name alone, so files and sub-folders may interleave: "a.lua" and "b/c.lua"
    // give "a", "b/c".
    const QFileInfoList entries = category.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir()) {
            // completeBaseName() cuts just the last suffix, so "wide.v2.lua" is listed as
            // "wide.v2".
            if (isScript(entry))
                names << entry.completeBaseName();
            continue;
        }
        // Folders are not asked for here, which ends the descent; hidden files are, unlike in the
        // category folder itself.
        const QFileInfoList files = QDir(entry.filePath())
                                        .entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Readable | QDir::Hidden,
                                                       QDir::Name);
        for (const QFileInfo& file : files) {
            if (isScript(file))
                names << entry.fileName() + QLatin1Char('/') + file.completeBaseName();
        }
    }
    return names;
}

} // namespace

void ScriptManager::updateFromPath(const QString& path, KV::Engine* engine)
{
    ScriptList list;
    list.engine = engine;
    const QDir root(path);
    for (const QString& category : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QStringList names = categoryScripts(QDir(root.filePath(category)));
        // A category without scripts gets no entry, while the origin itself is appended below even
        // when its folder is missing or empty.
        if (!names.isEmpty())
            list.scripts.insert(category, names);
    }
    m_lists << list;
}

QMap<KV::Engine*, QStringList> ScriptManager::scriptList(const QString& category) const
{
    QMap<KV::Engine*, QStringList> result;
    for (const ScriptList& list : m_lists)
        result.insert(list.engine, list.scripts.value(category));
    return result;
}

QString ScriptManager::trText(const QString& text, const QString& disambiguation) const
{
    return QCoreApplication::translate("QScriptManager", text.toLocal8Bit().constData(),
                                       disambiguation.toLocal8Bit().constData());
}

KV::SimpleMessages& ScriptManager::messages()
{
    static KV::SimpleMessages scriptMessages(nullptr);
    return scriptMessages;
}

void ScriptManager::clearMessages()
{
    messages().clear();
}

} // namespace KVS
