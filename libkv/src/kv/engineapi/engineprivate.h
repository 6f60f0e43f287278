#pragma once

#include "kv/core/searchresult.h"
#include "kv/engineapi/engineinstances.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

class QWidget;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace KV {

class Archive;
class BasicDebugger;
class CodeDocument;
class Editor;
class Emulator;
class Engine;
class ExtraEditor;
class JobStats;
class LuaState;
class ParentProject;
class Project;
class ProjectFile;
class Workspace;

// The engine's own settings on top of its instance list: an option map kept, with the
// instances, in the settings file named after the engine followed by "_config.xml".
// Reads the file on construction and writes it on destruction.
class KV_EXPORT EnginePrivate : public EngineInstances
{
public:
    // What the advanced search offers for the engine.
    struct SearchInfo
    {
        // Entry i is custom search and fix number i.
        QStringList customSearches;
        // Bit k of symbolSearch()'s kinds stands for entry k.
        QStringList symbolKinds;
        // One entry may hold several patterns separated by ", ".
        QStringList filePatterns;
        QStringList exclusionPatterns;
    };

    explicit EnginePrivate(const QString& name);
    ~EnginePrivate() override;

    // 0x100 for this interface.
    virtual unsigned short APIVersion() const = 0;
    // Fills the engine's page of the options dialog.
    virtual void registerCustomOptions(QWidget* page);
    virtual SearchInfo searchInfo() const = 0;
    // Runs custom fix number `index` on the file.
    virtual void customReplace(unsigned index, ProjectFile* file) const = 0;
    // Appends the hits of custom search number `index` in the file.
    virtual void customSearch(unsigned index, const ProjectFile* file,
                              QList<SearchResult>& results) const = 0;
    // Appends where a symbol named `text` of one of the wanted kinds is defined.
    virtual void symbolSearch(const QString& text, unsigned kinds, const CodeDocument* document,
                              QList<SearchResult>& results) const = 0;
    // Creates the engine's editors, side editors and extra workspaces and appends them;
    // the program owns them afterwards.
    virtual void initializeInterface(QVector<Editor*>& editors, QVector<ExtraEditor*>& extraEditors,
                                     QVector<Workspace*>& workspaces) const = 0;
    // Registers the engine's own script types in a new Lua state.
    virtual void registerScriptClasses(LuaState& lua);
    // The project's main file inside an opened archive; empty when there is none.
    virtual QString fileFromArchive(const Archive& archive) const = 0;
    // A new project of a project type; with a null parent an empty parent is made too.
    virtual Project* createProject(ParentProject* parent, int type, unsigned flags) const = 0;
    // The project whose main file is `path` in `archive`; null when it cannot be read.
    virtual Project* createProjectFromFile(ParentProject* parent, Archive& archive, const QString& path,
                                           JobStats* job, unsigned flags) const = 0;
    // Number of engine tools for the Tools menu.
    virtual unsigned toolCount() const = 0;
    virtual void executeTool(unsigned index, Project* project) const = 0;
    // A debugger for runs in the external engine program; null by default.
    virtual BasicDebugger* debugger() const;
    // The built-in emulator; null by default.
    virtual Emulator* emulator() const;

    // The engine's own value of `key`, else the program's configuration value, else
    // `defaultValue`.
    QVariant option(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // Stores the value among the engine's own options.
    void setOption(const QString& key, const QVariant& value);
    const QMap<QString, QVariant>& options() const { return m_options; }

    // Reads the settings file; true when it is missing or read without error. Failures
    // are shown in a message box.
    bool load();
    // Writes the settings file atomically; true on success (also when there is none).
    bool save();
    // Reads one "configuration" element; true when the reader has no error.
    bool load(QXmlStreamReader* reader);
    // Writes one "configuration" element.
    void save(QXmlStreamWriter* writer) const;

    Engine* publicEngine();
    const Engine* publicEngine() const;

private:
    QMap<QString, QVariant> m_options;
};

} // namespace KV
