#pragma once

#include "mugenglobal.h"

#include "options/mengineoptions.h"

#include "kv/engineapi/engine.h"
#include "kv/project/projectfile.h"

// The engine object of the plug-in: one per process, made by the first createEngine().
// It makes the engine's projects and files and answers what the program asks of the
// engine (named strings, search types, script tables, tools).
class MEngine : public KV::Engine
{
    Q_OBJECT
public:
    // The one engine; the first call names it (the plug-in's folder), later calls
    // ignore `name`.
    static MEngine* instance(const QString& name = QString());
    // Stops a run still going, while the systems it uses (made when the plug-in loaded) exist.
    ~MEngine() override;

    // The colours of the default attack and collision box lists.
    QColor clsn1Default() const { return m_engineOptions.clsn1Default(); }
    QColor clsn2Default() const { return m_engineOptions.clsn2Default(); }

    QMap<QString, QString> parameterTemplates() const override;
    unsigned short APIVersion() const override;
    // The colours of the default boxes and the players' keys.
    void registerCustomOptions(QWidget* page) override;
    SearchInfo searchInfo() const override;
    // The "Lazy syntax fix": spells out abbreviated animation and hit types; one undo step.
    void customReplace(unsigned index, KV::ProjectFile* file) const override;
    // Merges the hits into `results`, which stays in document order.
    void customSearch(unsigned index, const KV::ProjectFile* file,
                      QList<KV::ProjectFile::SearchResult>& results) const override;
    void symbolSearch(const QString& text, unsigned kinds, const KV::CodeDocument* document,
                      QList<KV::ProjectFile::SearchResult>& results) const override;
    // The code, sprite, animation, background and sound editors on their shared workspaces,
    // the emulator page last on the graphics one.
    void initializeInterface(QVector<KV::Editor*>& editors, QVector<KV::ExtraEditor*>& extraEditors,
                             QVector<KV::Workspace*>& workspaces) const override;
    // The plug-in's emulator.
    KV::Emulator* emulator() const override;
    // The table "MUGEN" with the read-only enumeration "ProjectType".
    void registerScriptClasses(KV::LuaState& lua) override;
    QString fileFromArchive(const KV::Archive& archive) const override;
    KV::Project* createProject(KV::ParentProject* parent, int type, unsigned flags) const override;
    KV::Project* createProjectFromFile(KV::ParentProject* parent, KV::Archive& archive,
                                       const QString& path, KV::JobStats* job,
                                       unsigned flags) const override;
    unsigned toolCount() const override;
    void executeTool(unsigned index, KV::Project* project) const override;
    QString queryString(StringType type, unsigned index) const override;
    QMap<int, QString> singleFileFilters() const override;
    KV::ProjectFile* createFile(int fileType, KV::Project* project) override;

private:
    explicit MEngine(const QString& name);

    // Outlives every page it builds.
    MEngineOptions m_engineOptions;
};
