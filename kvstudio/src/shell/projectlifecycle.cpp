/*
 * Takes projects from a path or an engine to the window's list and back out again, and saves or
 * backs them up in between. Both open() and outside callers load through openProject(), which
 * refuses a file that is already open, lets the engine load it, connects the rename handler in
 * setUp() and only then emits added(). Nothing here stores the open projects: each check walks the
 * application interface's list, so a project counts as open once the receiver of added() has put
 * it there. The saving methods create a progress job and hand it to the parent project or file
 * that does the work.
 */
#include "projectlifecycle.h"

#include "managers/historymanager.h"
#include "shell/eengine.h"
#include "shell/names.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/core/names.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/engineapi/engine.h"
#include "kv/extension/archiveextension.h"
#include "kv/extension/extensionmanager.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Tested and removed by openProject(). For example, flags 7 load with 6 and leave the history
// alone, while interactiveFlags, 6, has this bit clear and so is remembered.
constexpr unsigned noHistoryFlag = 1;

// The window's texts, which translations know in its context.
QString text(const char* source)
{
    // The context must stay the one the translations use. For a text not found there, translate()
    // returns the source text itself.
    return QCoreApplication::translate("EInterface", source);
}

void warn(KV::Interface& application, const char* title, const QString& message)
{
    // The title is translated here, but the message is shown as given, so callers pass one that
    // went through text() already.
    application.ask(KV::Interface::Warning, text(title), message, KV::Interface::Ok, KV::Interface::Ok);
}

// Told when a read-only archive opens and again when a save is refused.
QString readOnlyReason(const QString& name)
{
    return text("\"%1\" is read-only for this run: its archive holds changes of an earlier run that "
                "were not rebuilt, or another open copy of it holds it. Its changes cannot be saved "
                "in place.")
        .arg(name);
}

// What the engines look for in an archive, in the names their project filters give.
QString lookedFor(const KV::Archive& archive, const QString& path)
{
    QStringList named;
    QStringList any;
    for (EEngine* engine : qAsConst(*EEngine::list())) {
        // Only the filter's first word counts. If it is "*.abc" and the archive is named "game",
        // mid(1) drops the star and the message lists "game.abc" for the named search and "*.abc"
        // for the search at the root.
        const QString pattern =
            engine->engine()->queryString(KV::Engine::ProjectFilter, 0).section(QLatin1Char(' '), 0, 0);
        named << archive.name() + pattern.mid(1);
        any << pattern;
    }
    return text("No project file found in \"%1\". Looked for %2 at its root or in one of its folders, "
                "and for any %3 file at its root.")
        .arg(QFileInfo(path).fileName(), named.join(QStringLiteral(", ")), any.join(QStringLiteral(", ")));
}

// Expects a suffix already in lower case, because only the extension's side is lowered here. The
// first match in the list wins, and null means that the path is to be treated as a plain file.
KV::ArchiveExtension* archiveExtensionFor(const QString& suffix)
{
    for (KV::Extension* extension : KV::ExtensionManager::list(KV::Extension::TypeArchive)) {
        // The cast below relies on the list being restricted to TypeArchive.
        if (QString::fromLatin1(extension->extension()).toLower() == suffix)
            return static_cast<KV::ArchiveExtension*>(extension);
    }
    return nullptr;
}

} // namespace

ProjectLifecycle::ProjectLifecycle(KV::Interface& application, KVS::HistoryManager& history, LoadingJob loadingJob,
                                   QObject* parent)
    : QObject(parent), m_application(application), m_history(history), m_loadingJob(std::move(loadingJob))
{
}

KV::Project* ProjectLifecycle::open(const QString& path)
{
    // QFileInfo::suffix() gives what follows the last dot, so "a.b.ZIP" is looked up as "zip".
    KV::ArchiveExtension* extension = archiveExtensionFor(QFileInfo(path).suffix().toLower());
    if (!extension)
        return openProject(nullptr, *KV::FileSystemArchive::instance(), path, interactiveFlags);
    KV::Archive* archive = extension->archive(path, false);
    if (!archive)
        return nullptr;
    QString inside;
    // The engines are asked in list order and the first that names a file decides; later ones are
    // not asked.
    for (EEngine* engine : qAsConst(*EEngine::list())) {
        inside = engine->engine()->fileFromArchive(*archive);
        if (!inside.isEmpty())
            break;
    }
    KV::Project* project = inside.isEmpty() ? nullptr : openProject(nullptr, *archive, inside, interactiveFlags);
    // The warning is only for an archive in which no engine found a project. If openProject()
    // returned null, for instance because the project is open already, this message would be
    // wrong.
    if (inside.isEmpty())
        warn(m_application, "Open archive", lookedFor(*archive, path));
    if (project) {
        // openProject() remembers only files of the plain file system, so the archive's own path
        // is entered here, not the path inside it.
        remember(path, *project);
        if (archive->isReadOnly())
            warn(m_application, "Read-only archive", readOnlyReason(project->name()));
    }
    // The project keeps a reference of its own.
    archive->release();
    return project;
}

bool ProjectLifecycle::isArchive(const QString& path)
{
    return archiveExtensionFor(QFileInfo(path).suffix().toLower()) != nullptr;
}

KV::Project* ProjectLifecycle::openProject(KV::ParentProject* parent, KV::Archive& archive, const QString& path,
                                           unsigned flags)
{
    // This comes before loading, so a repeated request costs no load and creates no second
    // project. List entries may be null and are passed over.
    for (unsigned i = 0; i < m_application.projectCount(); ++i) {
        const KV::Project* open = m_application.projectAt(i);
        if (open && open->fileName() == path) {
            emit alreadyOpen(int(i));
            return nullptr;
        }
    }
    KV::Project* project = nullptr;
    {
        // The inner scope ends the job as soon as loading is over, before added() makes the window
        // show the project.
        const std::unique_ptr<KV::JobStats> job = m_loadingJob(text("Loading project..."));
        // Bit 1 is the window's own: the engine would read it as a copy that binds no file.
        project = EEngine::projectFromFile(parent, archive, path, job.get(), flags & ~noHistoryFlag);
    }
    if (!project)
        return nullptr;
    // The rename handler is connected before the project is announced. It ignores projects that
    // are not in the list, so a name change in between does no harm.
    setUp(project);
    emit added(project, project->name(), path);
    if (!(flags & noHistoryFlag) && &archive == KV::FileSystemArchive::instance())
        remember(path, *project);
    KV::ParentProject* opened = project->parent();
    // A count of 1 means that nothing but the project just opened holds the parent. If others hold
    // it too, opening one more project of it starts no further backup.
    if (opened->refCount() == 1 && m_application.option(QLatin1String(KVS::Names::backupOnload), false).toBool()) {
        KV::ProgressStats* job = m_application.progressProvider()->create(text("Auto backup in progress..."), false);
        job->setMode(KV::ProgressStats::Background);
        opened->backup(text("Auto"), job);
    }
    return project;
}

KV::Project* ProjectLifecycle::newProject(EEngine* engine, int type, unsigned flags)
{
    // A null engine is allowed and gives null, just as an engine that creates nothing does.
    KV::Project* project = engine ? engine->createProject(nullptr, type, flags) : nullptr;
    if (!project)
        return nullptr;
    setUp(project);
    const QString name = project->name();
    // The counter advances only when the name is empty: unnamed, named, unnamed gives "Project 1",
    // the project's own name, "Project 2". The tool tip is empty because there is no file yet, and
    // for the same reason nothing is remembered.
    emit added(project, name.isEmpty() ? text("Project %1").arg(++m_unnamedProjects) : name, QString());
    return project;
}

void ProjectLifecycle::setUp(KV::Project* project)
{
    // The lambda holds a bare project pointer, so release() has to cut this connection before it
    // lets the project go.
    connect(project, &KV::Project::nameChanged, this, [this, project] {
        if (m_application.projectIndex(project) < 0)
            return;
        m_history.updateEntry(project->fileName(), project->name());
        emit renamed(project);
    });
}

void ProjectLifecycle::remember(const QString& path, const KV::Project& project)
{
    m_history.addEntry(path, project.name());
    m_application.setOption(QLatin1String(KV::Names::projectPath), QFileInfo(path).absolutePath());
}

bool ProjectLifecycle::mayClose(KV::Project& project) const
{
    // Without an engine there is nobody to ask about changes, so closing is allowed.
    EEngine* engine = EEngine::fromProject(&project);
    return !engine || engine->canDiscardChanges(&project);
}

void ProjectLifecycle::release(KV::Project* project, bool windowCloses)
{
    // Done first, so that a name change during the release cannot reach the handler with a project
    // on its way out.
    disconnect(project, &KV::Project::nameChanged, this, nullptr);
    if (EEngine* engine = EEngine::fromProject(project))
        engine->releaseProject(project, windowCloses);
    else
        project->release();
}

bool ProjectLifecycle::save(KV::ParentProject& parent)
{
    KV::Archive* own = parent.archive();
    if (own->isReadOnly()) {
        // Starts as true, so a read-only parent without any files is refused as well. A single
        // file in another archive turns it false, and the save then goes ahead for the parent as a
        // whole.
        bool allInPlace = true;
        for (KV::Project* project : parent.openedProjects()) {
            const auto& files = project->filesWithIDs();
            for (auto entry = files.cbegin(); entry != files.cend() && allInPlace; ++entry)
                allInPlace = entry.key()->archive() == own;
        }
        if (allInPlace) {
            const QList<KV::Project*> projects = parent.openedProjects();
            // With no open project to name, the message falls back to the parent's base path.
            const QString name = projects.isEmpty() ? parent.basePath() : projects.first()->name();
            warn(m_application, "Read-only archive", readOnlyReason(name));
            return false;
        }
    }
    parent.save(m_application.progressProvider());
    // True means that the save was handed on; no result of it is looked at here.
    return true;
}

void ProjectLifecycle::saveAs(KV::Project& project, const QString& path)
{
    KV::ParentProject* parent = project.parent();
    KV::ProgressStats* job = m_application.progressProvider()->create(text("Saving..."), false);
    parent->saveAs(path, job);
    // An installation is saved as a folder, which is no project file to list among the recent
    // ones.
    if (!parent->isGame())
        m_history.addEntry(path, project.name());
}

void ProjectLifecycle::backup(KV::ParentProject& parent)
{
    KV::ProgressStats* job = m_application.progressProvider()->create(text("Backup in progress..."), false);
    parent.backup(QString(), job);
}

void ProjectLifecycle::restoreBackup(KV::ParentProject& parent, const QString& name)
{
    if (name.isEmpty())
        return;
    KV::ProgressStats* job = m_application.progressProvider()->create(text("Restoring backup..."), false);
    if (!parent.restoreBackup(name, job)) {
        // When the restore does not start, the job is brought to 1 of 1 by hand so that it counts
        // as complete.
        job->setMaximum(1);
        job->incrementValue();
    }
    emit restored();
}

void ProjectLifecycle::autoSave()
{
    const bool async = m_application.option(QLatin1String(KVS::Names::autosaveAsync), false).toBool();
    for (unsigned i = 0; i < m_application.projectCount(); ++i) {
        KV::Project* project = m_application.projectAt(i);
        if (!project)
            continue;
        const auto& files = project->filesWithIDs();
        for (auto entry = files.cbegin(); entry != files.cend(); ++entry) {
            KV::ProjectFile* file = entry.key();
            // The cheap tests on the file itself come first; the archive is asked only about files
            // that changed and can be saved.
            if (!file->isModified() || !file->canSave())
                continue;
            KV::Archive* archive = file->archive();
            const QString name = file->fileName();
            // A file the user never saved has no place to go yet.
            if (name.isEmpty() || !archive->fileExists(name) || !archive->isWritable(name))
                continue;
            // The capability decides alone how a file is saved; the option only decides whether
            // the others are skipped. With the option off, a file lacking AsyncSave is saved with
            // a modal job, while one having it still goes to the background.
            const bool background = file->capabilities() & KV::ProjectFile::AsyncSave;
            if (async && !background)
                continue;
            KV::ProgressStats* job = m_application.progressProvider()->create(
                text("Saving") + QLatin1Char(' ') + file->displayName(), false);
            job->setMode(background ? KV::ProgressStats::Background : KV::ProgressStats::Modal);
            // The async flag must agree with the job mode set above, so both come from the same
            // variable.
            file->toFile(*archive, name, background ? KV::ProjectFile::AsyncFlag : 0, job);
        }
    }
}
