#pragma once

#include "kv/project/parentproject.h"

#include <QLibrary>
#include <QMap>
#include <QString>
#include <QVector>

#include <memory>

namespace KV {
class Archive;
class Editor;
class Engine;
class ExtraEditor;
class JobStats;
class Project;
class Workspace;
} // namespace KV

class EEngine;

namespace KVS {
class ActionManager;
class PresetManager;
}

// The loaded engine plug-ins by folder name; the name order is the engine order
// everywhere. One function-static instance; the plug-ins stay loaded until the process
// ends.
class Engines : public QMap<QString, EEngine*>
{
public:
    // Loads the plug-in of every sub-folder of `enginesFolder` that holds one.
    explicit Engines(const QString& enginesFolder);
    ~Engines();

    Engines(const Engines&) = delete;
    Engines& operator=(const Engines&) = delete;

    // The library a folder of the engines folder carries: "libkv." + folder name.
    static QString libraryPath(const QString& enginesFolder, const QString& name);
};

// One engine plug-in: its library, its engine, and the engine's editors, side editors
// and workspaces while at least one of its projects is open.
class EEngine
{
public:
    // Loads the library at `libraryPath`; engine() stays null when it has no
    // "createEngine", gives no engine, or speaks another interface version (then the
    // library is unloaded again).
    explicit EEngine(const QString& libraryPath);
    ~EEngine();

    EEngine(const EEngine&) = delete;
    EEngine& operator=(const EEngine&) = delete;

    static constexpr unsigned short apiVersion = 0x100;

    // The plug-ins of the resource folder's "engines" folder, loaded on first use.
    static Engines* list();
    static EEngine* fromName(const QString& name);
    static EEngine* fromEngine(const KV::Engine* engine);
    // The wrapper of the engine of the project's parent project; null without a project.
    static EEngine* fromProject(const KV::Project* project);
    // The wrapper of the published interface's current engine; null without one.
    static EEngine* current();
    // A project from the first engine (in name order) whose project-file patterns match
    // the file name; null when none matches or that engine fails.
    static KV::Project* projectFromFile(KV::ParentProject* parent, KV::Archive& archive, const QString& path,
                                        KV::JobStats* job, unsigned flags);
    // True when a wildcard of the space-separated `patterns` matches the file name of
    // `path`, letter case ignored.
    static bool matchesPatterns(const QString& patterns, const QString& path);
    // The first file type (ascending) of the engine's single-file filters one of whose
    // patterns ends in `suffix` (".air"), letter case ignored; -1 when none does.
    static int findFileType(const KV::Engine* engine, const QString& suffix);

    KV::Engine* engine() const { return m_engine; }
    // The engine's toolbar lists, controls, panels, actions and icons.
    KVS::PresetManager* presetManager() const { return m_presets.get(); }
    // The preset manager's actions: those the engine's editors register while it builds
    // its interface.
    KVS::ActionManager* actionManager() const;
    const QString& name() const { return m_name; }
    int useCount() const { return m_useCount; }

    KV::Project* createProject(KV::ParentProject* parent, int type, unsigned flags);
    KV::Project* createProjectFromFile(KV::ParentProject* parent, KV::Archive& archive, const QString& path,
                                       KV::JobStats* job, unsigned flags);
    // The first file editor in name order for `fileType`, or null.
    KV::Editor* editor(int fileType) const;
    KV::Editor* editor(const QString& name) const { return m_editors.value(name); }
    KV::ExtraEditor* extraEditor(const QString& name) const { return m_extraEditors.value(name); }
    // Every file editor is asked, even after one refused.
    bool canDiscardChanges(KV::Project* project) const;
    // The project file behind a node of the parent project's tree, or empty.
    QString projectPath(const KV::ParentProject::Path* node, const KV::Archive& archive) const;
    // Whether a member file of the tree is a definition of its own that no editor edits (a
    // screenpack's fight or select screen, a storyboard): it opens as a project.
    bool opensAsProject(const KV::ParentProject::Path* node) const;
    // Shows or hides an editor's switch action, telling the editor when it changes.
    static void editorVisibility(KV::Editor* editor, bool visible);
    // Tells every pane the project (null: none); when this engine is current, shows
    // exactly the file editors the project has files for.
    void setProject(KV::Project* project);
    // This engine became, or stopped being, the engine of the current project.
    void engineChanged(bool active);
    // Releases a project of this engine and, with the last one, the engine's panes. When
    // the window closes, the preset's controls and actions stay until releasePreset() or
    // the next initInterface(): the program ends, and taking them down would only slow it.
    void releaseProject(KV::Project* project, bool windowCloses);
    // Builds the engine's panes with its first project; counted.
    void initInterface();
    // Registers one editor of the engine's panes by its name, its switch action hidden;
    // released with the panes.
    void addEditor(KV::Editor* editor);
    void releaseInterface(bool windowCloses);
    // Takes down the preset's controls and actions that a closing window left.
    void releasePreset();
    void retranslate();
    void reconfig();

private:
    // Workspaces in their order, then extra editors and editors by name.
    template <typename Visit>
    void forEachPane(Visit visit) const;

    QLibrary m_library;
    std::unique_ptr<KVS::PresetManager> m_presets;
    KV::Engine* m_engine = nullptr;
    QString m_name;
    int m_useCount = 0;
    // The panes went with a closing window, their preset not yet.
    bool m_presetLeft = false;
    QMap<QString, KV::Editor*> m_editors;
    QMap<QString, KV::ExtraEditor*> m_extraEditors;
    QVector<KV::Workspace*> m_workspaces;
};
