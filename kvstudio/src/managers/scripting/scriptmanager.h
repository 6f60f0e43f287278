#pragma once

#include "kv/script/luastate.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace KV {
class Engine;
class SimpleMessages;
} // namespace KV

namespace KVS {

class ProjectOpener;

// Owns the objects that scripts make without a parent; deletes them last first.
class ScriptObjectDestroyer : public QObject
{
    Q_OBJECT

public:
    ScriptObjectDestroyer();
    ~ScriptObjectDestroyer() override;

    // Tracks `object` until it is destroyed or destroyAll() deletes it.
    void addObject(QObject* object);
    // Deletes the tracked objects, the last handed over first.
    void destroyAll();

    QList<QObject*> list;

public slots:
    void objectDestroyed(QObject* object);
};

// One Lua state for one script run, with the bindings its flags choose. Errors of a run are
// shown in the "Script error!" box over the main window and end only that run.
class Script : public QObject
{
    Q_OBJECT

public:
    enum Flag : unsigned {
        // The Qt API of scripts (with the preset Qt API).
        QtBindings = 1,
        // The core's and the engines' types and the program functions in `KV`.
        CoreBindings = 2,
        // The preset layout API (with the preset Qt API).
        PresetBindings = 4,
    };

    // Without a destroyer the script makes its own and deletes it, with every object it
    // tracks, when the script goes; a given destroyer is left alone. The program functions
    // open projects through `projects`; without one they open none.
    explicit Script(unsigned flags, ScriptObjectDestroyer* destroyer = nullptr, ProjectOpener* projects = nullptr);
    ~Script() override;

    // Runs the file at `path` when one is there, else the resource folder + "/" + `path` +
    // ".lua" (then `_SCRIPT` is `path`); `ScriptPath` is the folder of the file. False when
    // the file cannot be read (no message) or the chunk fails (error box shown).
    bool fromFile(const QString& path, KV::LuaResult* result = nullptr);
    // Runs `code` as one chunk; false after showing the error box.
    bool fromString(const QString& code, KV::LuaResult* result = nullptr);
    // Calls the global function `name` without arguments, dropping its results; false after
    // showing the error box (also when there is no such function).
    bool call(const char* name);

    // The global `name` as text (see KV::LuaState::globalText).
    QString operator[](const char* name) const;

    KV::LuaState& state() { return m_lua; }
    ScriptObjectDestroyer* destroyer() const { return m_destroyer; }

    // The widget of the control registered under `name` (global controls, then the current
    // engine's) after its setup; null after a warning box when there is none.
    static QWidget* layoutControl(const char* name);
    // Shows `text` in the "Script error!" box over the main window.
    static void showError(const QString& text);

    // The bindings, each registering into the state's table `KV`, in the order the
    // constructor calls them.
    // Preset Qt API (flags 1 or 4), in scriptman_pqt.
    static void registerPresetQt(KV::LuaTable& table, ScriptObjectDestroyer* destroyer);
    // Preset layout API (flag 4), in scriptman_preset.
    static void registerPreset(KV::LuaTable& table);
    // Program functions (flag 2, after the core's and the engines' types), in scriptman_kv.
    static void registerKV(KV::LuaTable& table, ProjectOpener* projects);
    // Qt widget API (flag 1, after every other binding), in scriptmanager_qt: translation,
    // wizards, pages, buttons and combo boxes, whose parentless widgets go with the run.
    static void registerQt(KV::LuaTable& table, ScriptObjectDestroyer* destroyer);

private:
    KV::LuaState m_lua;
    std::unique_ptr<ScriptObjectDestroyer> m_ownDestroyer;
    ScriptObjectDestroyer* m_destroyer;
};

// The installed scripts by origin and category, and their display names.
class ScriptManager
{
public:
    // The scripts of one origin: the resource folder's (null engine) or an engine's.
    struct ScriptList
    {
        KV::Engine* engine = nullptr;
        // Category -> script names in scan order.
        QMap<QString, QStringList> scripts;
    };

    // Made and scanned on first use.
    static ScriptManager* instance();

    // Rescans the resource folder's scripts and every loaded engine's.
    void update();
    // Scans one scripts folder and appends its list for `engine`.
    void updateFromPath(const QString& path, KV::Engine* engine);
    // Every origin's names of `category` (empty lists included), by engine.
    QMap<KV::Engine*, QStringList> scriptList(const QString& category) const;
    // `text` translated in the context "QScriptManager".
    QString trText(const QString& text, const QString& disambiguation) const;

    const QList<ScriptList>& lists() const { return m_lists; }

    // The messages the script editor shows; it empties them before each run.
    static KV::SimpleMessages& messages();
    static void clearMessages();

private:
    ScriptManager();

    QList<ScriptList> m_lists;
};

} // namespace KVS
