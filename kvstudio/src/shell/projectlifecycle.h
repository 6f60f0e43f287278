#pragma once

#include "managers/scripting/projectopener.h"

#include <QObject>

#include <functional>
#include <memory>

class EEngine;

namespace KV {
class Archive;
class Interface;
class JobStats;
class ParentProject;
class Project;
} // namespace KV

namespace KVS {
class HistoryManager;
}

// Opening, saving, backing up and releasing the program's projects. The window shows
// what it opens (`added`) and keeps the list of open projects, which the lifecycle reads
// through the application interface. The recent-projects history learns what it opens
// from the plain file system and what it saves under a new name.
class ProjectLifecycle : public QObject, public KVS::ProjectOpener
{
    Q_OBJECT

public:
    // What the user opens gets syntax highlighting and the code model of the definition.
    static constexpr unsigned interactiveFlags = 6;

    // Makes the job that the loading of one project reports to; it goes when the loading ends.
    using LoadingJob = std::function<std::unique_ptr<KV::JobStats>(const QString& label)>;

    ProjectLifecycle(KV::Interface& application, KVS::HistoryManager& history, LoadingJob loadingJob,
                     QObject* parent);

    // Opens a project file, or an archive whose project file an engine finds; null when
    // nothing opened.
    KV::Project* open(const QString& path);
    // Whether `open` reads the path as an archive, by its suffix.
    static bool isArchive(const QString& path);
    // KVS::ProjectOpener. A project without a name is titled "Project n", the n-th unnamed one.
    KV::Project* newProject(EEngine* engine, int type, unsigned flags) override;
    // Null also when the file's project is open already: `alreadyOpen` tells where.
    KV::Project* openProject(KV::ParentProject* parent, KV::Archive& archive, const QString& path,
                             unsigned flags) override;
    // False when an editor of the project's engine keeps its changes (each is asked).
    bool mayClose(KV::Project& project) const;
    // Releases the project through its engine; `windowCloses` as EEngine::releaseProject.
    void release(KV::Project* project, bool windowCloses);

    // Saves the parent project where it is; false, saving nothing, when its archive is
    // read-only and holds every file of its open projects, so that only Save As can.
    bool save(KV::ParentProject& parent);
    // Saves the project's parent project as `path` (a folder for an engine installation).
    void saveAs(KV::Project& project, const QString& path);
    void backup(KV::ParentProject& parent);
    // Restores the backup `name` of the parent project's backup folder; an empty name
    // would be the backup folder itself and restores nothing.
    void restoreBackup(KV::ParentProject& parent, const QString& name);
    // Saves every changed file of the open projects that was saved before and may be
    // written where it is; with the option "autosave_async" only those that save in the
    // background.
    void autoSave();

signals:
    // A project was opened or made: the window shows it in a new current tab.
    void added(KV::Project* project, const QString& title, const QString& toolTip);
    // The project of the list index `index` was to open again.
    void alreadyOpen(int index);
    // An open project has a new name.
    void renamed(KV::Project* project);
    // A backup was restored over the files of open projects.
    void restored();

private:
    void setUp(KV::Project* project);
    // The history entry of a project file, whose folder the next file dialog starts in.
    void remember(const QString& path, const KV::Project& project);

    KV::Interface& m_application;
    KVS::HistoryManager& m_history;
    LoadingJob m_loadingJob;
    // Unnamed new projects so far, for their titles.
    int m_unnamedProjects = 0;
};
