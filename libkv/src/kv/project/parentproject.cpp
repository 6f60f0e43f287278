/*
 * Serves the project tree to Qt's views and carries out the operations that cover a whole content:
 * save, save as, backup and restore. Model indexes carry BasePath pointers, and the private object
 * d is itself the root node, so an invalid parent index stands for it. Each of the four operations
 * first clears the shared list d->failed, goes on past a file that can't be written and answers
 * false when the list isn't empty at the end.
 */
#include "parentproject.h"
#include "parentproject_p.h"

#include "kv/archive/archive.h"
#include "kv/extension/archiveextension.h"
#include "kv/engineapi/engine.h"
#include "kv/extension/extensionmanager.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/archive/filewatchobject.h"
#include "kv/core/interface.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

namespace KV {

namespace {

// Folders and files, no symbolic links, readable, without "." and "..".
const QDir::Filters backupListing = QDir::Filters(0x601B);

QString joinPath(const QString& a, const QString& b)
{
    if (a.isEmpty() || a.endsWith(QLatin1Char('/')))
        return a + b;
    return a + QLatin1Char('/') + b;
}

// The last registered archive extension for "ZIP", or null.
ArchiveExtension* zipExtension()
{
    ArchiveExtension* found = nullptr;
    for (Extension* extension : ExtensionManager::list(Extension::TypeArchive))
        if (qstrcmp(extension->extension(), "ZIP") == 0)
            found = static_cast<ArchiveExtension*>(extension);
    return found;
}

// folder is a plain prefix, either empty or ending with "/", because entry names are glued
// straight onto it. What the archive doesn't know as a file is taken for a folder and walked in
// turn, so empty folders leave no trace in files.
void listBackup(Archive& archive, const QString& folder, QStringList& files)
{
    for (const QString& entry : archive.entries(folder, QStringList(), backupListing, QDir::SortFlags(0))) {
        const QString name = folder + entry;
        if (archive.fileExists(name))
            files.append(name);
        else
            listBackup(archive, name + QLatin1Char('/'), files);
    }
}

// The file's group for its editor: Main when it is in it, else the lowest, -1 for none.
int editorGroup(Project::FileTypes types)
{
    // Bit n stands for group n: 6 has bits 1 and 2 and gives 1, while 0 gives -1.
    for (int type = 0; type < 32; ++type)
        if (types & (Project::FileTypes(1) << type))
            return type;
    return -1;
}

} // namespace

ParentProject::ParentProject(const QString& root, Archive& archive)
    : d(new ParentProjectPrivate(this, root, archive))
{
}

// Defined here because unique_ptr needs the complete ParentProjectPrivate. d goes while the model
// base still exists, which its destructor needs to announce the removed rows.
ParentProject::~ParentProject() = default;

QString ParentProject::outputString(QProcess* process) const
{
    // Reading empties the process's buffer, so a second call gets only what arrived since. The cut
    // comes before the decoding and drops everything after the first zero byte too.
    QByteArray output = process->readAllStandardOutput();
    const int zero = output.indexOf('\0');
    if (zero >= 0)
        output.truncate(zero);
    return QString::fromUtf8(output);
}

QIcon ParentProject::fileIcon(int) const { return QIcon(); }
Archive* ParentProject::archive() const { return d->m_archive; }
QString ParentProject::basePath() const { return d->absolutePath(); }
int ParentProject::refCount() const { return d->refCount; }
// The map is sorted by pointer, so the order says nothing about when the projects were opened.
QList<Project*> ParentProject::openedProjects() const { return d->projects.keys(); }
void ParentProject::addRef(Project* project) { d->addRef(project); }

ParentProject::Path* ParentProject::addPath(const QString& path, PathType type, const QStringList& filters)
{
    return d->addPath(d.get(), path, type, filters);
}

void ParentProject::removePath(const QString& path) { d->removePath(path); }

bool ParentProject::isGame() const
{
    Engine* game = engine();
    if (!game)
        return false;
    const QString executable = game->queryString(Engine::ExecutableName, 0);
    return !executable.isEmpty() && d->m_archive->fileExists(basePath() + executable);
}

ParentProject::Path* ParentProject::filePath(const QString& path) const
{
    const QString base = basePath();
    if (!path.startsWith(base))
        return nullptr;
    const BasePath* node = d.get();
    for (const QString& part : path.mid(base.length()).split(QLatin1Char('/')))
        if (!(node = node->child(part)))
            return nullptr;
    return const_cast<BasePath*>(node);
}

ParentProject::Path* ParentProject::itemPath(const QModelIndex& index) const
{
    // The index holds a BasePath pointer as void*, so the cast must name that type exactly. An
    // invalid index gives null here, while index() and rowCount() take it as the root.
    return index.isValid() ? static_cast<BasePath*>(index.internalPointer()) : nullptr;
}

// Climbs from the node to the nearest project node, the node itself included, then prefers a
// project node directly below that one. A null path, or one with no project above it, falls back
// to the first entry of the map, whose node can be null once it has been destroyed.
ParentProject::Path* ParentProject::projectForFile(const Path* path) const
{
    const BasePath* node = dynamic_cast<const BasePath*>(path);
    while (node && !node->isProject())
        node = node->parentPath();
    if (!node) {
        if (d->projects.isEmpty())
            return nullptr;
        node = d->projects.first();
        if (!node)
            return nullptr;
    }
    for (BasePath* child : node->children())
        if (child->isProject())
            return child;
    return const_cast<BasePath*>(node);
}

QModelIndex ParentProject::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const BasePath* node = parent.isValid() ? static_cast<BasePath*>(parent.internalPointer()) : d.get();
    if (row >= node->children().size())
        return QModelIndex();
    // The index keeps the node's bare address, so a node may be deleted only after its row was
    // taken out of the model.
    return createIndex(row, column, node->children().at(row));
}

QModelIndex ParentProject::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    const BasePath* node = static_cast<BasePath*>(index.internalPointer());
    return d->indexOf(node->parentPath());
}

int ParentProject::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children; the invalid index has column -1 and so passes on to the root.
    if (parent.column() > 0)
        return 0;
    const BasePath* node = parent.isValid() ? static_cast<BasePath*>(parent.internalPointer()) : d.get();
    return node->children().size();
}

int ParentProject::columnCount(const QModelIndex&) const { return 1; }
bool ParentProject::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant ParentProject::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const BasePath* node = static_cast<BasePath*>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->pathName();
    case Qt::DecorationRole: {
        Interface* application = Interface::instance();
        if (!application)
            return QIcon();
        if (!node->isFile())
            return application->icon(QStringLiteral("icon_folder"));
        const int type = node->fileType();
        const QIcon own = fileIcon(type);
        if (!own.isNull())
            return own;
        switch (type) {
        case 1: return application->icon(QStringLiteral("icon_sprite"));
        case 2: return application->icon(QStringLiteral("icon_sound"));
        case 3: return application->icon(QStringLiteral("icon_animation"));
        default:
            // 1 to 3 are handled above: 5 and more get the file icon, 4 and anything below 1 the
            // code icon.
            return application->icon(type > 4 ? QStringLiteral("icon_file") : QStringLiteral("icon_code"));
        }
    }
    default:
        return QVariant();
    }
}

QVariant ParentProject::headerData(int, Qt::Orientation, int) const { return QVariant(); }

QStringList ParentProject::failedFiles() const { return d->failed; }

bool ParentProject::save(ProgressProvider* provider)
{
    d->failed.clear();
    ProgressStats* job = provider ? provider->create(tr("Saving..."), false) : nullptr;
    if (job)
        job->setMaximum(unsigned(d->projects.size()));
    Interface* application = Interface::instance();
    const QList<Project*> projects = d->projects.keys();
    for (Project* project : projects) {
        const QMap<ProjectFile*, Project::FileTypes> files = project->filesWithIDs();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            ProjectFile* file = it.key();
            if (!file->isModified() || !file->canSave())
                continue;
            Archive* archive = file->archive();
            const QString name = file->fileName();
            // Only a file that already exists and is writable is written in place; a new or
            // read-only one goes to saveFileAs() below.
            if (archive->fileExists(name) && archive->isWritable(name)) {
                unsigned flags = 0;
                ProgressStats* fileJob = nullptr;
                if (file->capabilities() & ProjectFile::AsyncSave) {
                    flags = ProjectFile::AsyncFlag;
                    if (provider && (fileJob = provider->create(tr("Saving") + QLatin1Char(' ') + file->displayName(), false)))
                        fileJob->setMode(ProgressStats::Background);
                }
                if (!file->toFile(*archive, name, flags, fileJob))
                    d->fail(name, job);
                continue;
            }
            if (!application || !application->saveFileAs(file, editorGroup(it.value())))
                d->fail(name, job);  // nowhere to write it: the caller must hear of it
        }
        if (job)
            job->incrementValue();
    }
    return d->failed.isEmpty();
}

// path has two meanings: for a single project that isn't a game it names the new main file,
// otherwise the folder that takes the whole content. The archive and basePath() stay the old ones
// until a main file has been written, since unopened projects are copied from there.
bool ParentProject::saveAs(const QString& path, JobStats* job)
{
    d->failed.clear();
    Archive& files = *FileSystemArchive::instance();
    QString root = path;
    // The root follows the content once a main file lives at the new place.
    bool moved = false;
    const QList<Project*> projects = d->projects.keys();
    const bool single = projects.size() == 1 && !isGame();
    if (single) {
        Project* project = projects.first();
        root = files.absoluteFilePath(path);
        d->saveProject(project, files, root + QLatin1Char('/'), false, job);
        if (project->mainFile()->toFile(files, path, 0, nullptr))
            moved = true;
        else
            d->fail(path, job);
    } else {
        // Projects that aren't open have no Project to save them, so their files are copied from
        // the old place. A listed "maps/a" is read from basePath() + "maps/a" and written to path
        // + "/maps/a".
        QStringList unopened;
        d->listProjects(d.get(), unopened);
        QStringList copies;
        for (const QString& project : unopened)
            fileListWithDependencies(project, copies);
        if (job)
            job->setMaximum(unsigned(copies.size() + projects.size()));
        for (const QString& name : copies) {
            const QString target = joinPath(path, name);
            if (!copyFile(*d->m_archive, basePath() + name, files, target))
                d->fail(target, job);
            if (job)
                job->incrementValue();
        }
        for (Project* project : projects) {
            d->saveProject(project, files, path + QLatin1Char('/'), false, job);
            ProjectFile* main = project->mainFile();
            if (main->canSave()) {
                // With path "/out", base path "a" and a main file "x/m.k" the target is
                // "/out/a/m.k"; an empty base path gives "/out/m.k".
                const QString target = joinPath(joinPath(path, project->basePath()),
                                                QFileInfo(main->fileName()).fileName());
                if (main->toFile(files, target, 0, nullptr))
                    moved = true;
                else
                    d->fail(target, job);
            }
            if (job)
                job->incrementValue();
        }
    }
    if (!moved)
        return false;
    // The content now lives on disk under the new root.
    if (d->m_archive != &files) {
        // The private destructor releases whatever m_archive points to, so the counted reference
        // has to move along with the pointer.
        files.addRef();
        d->m_archive->release();
        d->m_archive = &files;
    }
    d->setPathName(root);
    if (single)
        d->updateProjectFiles(projects.first());
    return d->failed.isEmpty();
}

QString ParentProjectPrivate::backupFolder() const
{
    // Only content on the file system has its own root as the base; other archives give their
    // path(). An empty base leads to the relative "backup".
    QString base = m_archive == FileSystemArchive::instance() ? absolutePath() : m_archive->path();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("backup");
}

QString ParentProjectPrivate::backupPath(const QString& name, const QDateTime& time) const
{
    // "ap" switches h to the twelve-hour clock: 14:07:09 becomes "2.7.9_" plus the locale's
    // afternoon text. Two backups of one name within the same second get the same path.
    return backupFolder() + QLatin1Char('/') +
           QLocale::system().toString(time, QStringLiteral("dd.MM.yyyy_h.m.s_ap_")) + name;
}

bool ParentProject::backup(const QString& name, JobStats* job)
{
    d->failed.clear();
    const QString path = d->backupPath(name, QDateTime::currentDateTime());
    Archive* target = nullptr;
    // A zip is the backup's own root: its entries are named relative to it, as a folder
    // backup's files are below the backup's folder, so that a restore puts each back.
    QString folder = path;
    if (ArchiveExtension* zip = zipExtension()) {
        folder.clear();
        target = zip->archive(path + QStringLiteral(".zip"), false);
        if (!target) {
            d->fail(path + QStringLiteral(".zip"), job);
            return false;
        }
    } else {
        target = FileSystemArchive::instance();
        // Both branches end up holding one reference, so the single release() at the end fits
        // either.
        target->addRef();
    }
    if (job)
        job->setMaximum(unsigned(d->projects.size()));
    const QList<Project*> projects = d->projects.keys();
    for (Project* project : projects) {
        d->saveProject(project, *target, folder, true, job);
        if (job)
            job->incrementValue();
    }
    target->release();
    return d->failed.isEmpty();
}

// name is the full name of the backup with the dated prefix from backupPath(), but without ".zip".
// Nothing here deletes files that the backup doesn't hold.
bool ParentProject::restoreBackup(const QString& name, JobStats* job)
{
    d->failed.clear();
    if (d->m_archive->isReadOnly())
        return false;
    const QString root = basePath();
    const QString source = d->backupFolder() + QLatin1Char('/') + name;
    Archive* from = nullptr;
    QString listing;
    ArchiveExtension* zip = zipExtension();
    // A zip wins over a folder of the same name; without the extension or the file, the folder is
    // read. listing stays empty for a zip because its entries are already relative to its root.
    if (zip && QFileInfo::exists(source + QStringLiteral(".zip"))) {
        from = zip->archive(source + QStringLiteral(".zip"), true);
        if (!from) {
            d->fail(source + QStringLiteral(".zip"), job);
            return false;
        }
    } else {
        from = FileSystemArchive::instance();
        from->addRef();
        listing = source + QLatin1Char('/');
    }
    const QList<Project*> projects = d->projects.keys();
    // The restore's own writes must not ask the user to reload.
    QList<FileWatchObject*> watched;
    for (Project* project : projects)
        for (ProjectFile* file : project->files())
            if (auto* watch = dynamic_cast<FileWatchObject*>(file))
                watched.append(watch);
    // Collected once, so that the same files are resumed after the copies and the reload.
    for (FileWatchObject* watch : watched)
        watch->pauseWatch(true);
    QStringList files;
    listBackup(*from, listing, files);
    if (job)
        job->setMaximum(unsigned(files.size() + projects.size()));
    for (const QString& file : files) {
        // From the listing "/g/backup/n/" the file "/g/backup/n/maps/a" goes to root + "maps/a";
        // with an empty listing the entry name is kept whole.
        const QString target = root + file.mid(listing.length());
        if (!copyFile(*from, file, *d->m_archive, target))
            d->fail(target, job);
        if (job)
            job->incrementValue();
    }
    // Reloading waits until all copies have been tried, so that a project doesn't read files still
    // to be replaced.
    for (Project* project : projects) {
        project->reload();
        for (const QString& file : project->failedFiles())
            d->fail(file, job);
        if (job)
            job->incrementValue();
    }
    for (FileWatchObject* watch : watched)
        watch->pauseWatch(false);
    if (Interface* application = Interface::instance())
        application->refreshCurrentEditor();
    from->release();
    return d->failed.isEmpty();
}

QByteArray fileExtension(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toUpper().toLatin1();
}

// The shared part ends at the last "/" up to which both paths agree, so only whole components
// count. For "/a/b/c.t" and the base "/a/d" that is the "/" at position 2; the base, closed with a
// "/", has one more after it, which gives one "../" and the result "../b/c.t".
QString absolutePathToRelative(const QString& path, const QString& base)
{
    QString to = path;
    QString from = base;
    to.replace(QLatin1Char('\\'), QLatin1Char('/'));
    from.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!from.endsWith(QLatin1Char('/')))
        from += QLatin1Char('/');
    int shared = 0;
    const int common = qMin(to.size(), from.size());
    for (int i = 0; i < common && to.at(i) == from.at(i); ++i)
        if (to.at(i) == QLatin1Char('/'))
            shared = i;
    QString result;
    for (int i = shared + 1; i < from.size(); ++i)
        if (from.at(i) == QLatin1Char('/'))
            result += QStringLiteral("../");
    if (shared > 0 || from.size() > 1)
        return result + to.mid(shared + 1);
    // Reached only when from is just "/", for an empty base or the base "/": the path is returned
    // whole, with only its slashes changed.
    return to;
}

} // namespace KV
