/*
 * Keeps the project tree in step with the opened projects and the watched folders, and counts the
 * projects that hold the content. addRef() finds or builds a project's folder node and lists its
 * member files there; release() removes that node unless it is the root or another project needs
 * it, and the last release deletes the owner. The projects map ties both together. New nodes are
 * kept from the model until they are linked to the root.
 */
#include "parentproject_p.h"

#include "kv/archive/archive.h"
#include "kv/project/filepath.h"
#include "kv/core/jobstats.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QFileInfo>
#include <algorithm>

namespace KV {

namespace {

// Splits at "/" keeping inner empty parts, without an empty first or last part.
QStringList pathParts(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// The kind counts too, so a folder and a file of the same name keep separate entries. The result
// points into list and holds only until that list grows.
ItemModelInfo<PathInfo>* findDescription(QList<ItemModelInfo<PathInfo>>& list, qint32 kind,
                                         const QString& name)
{
    for (ItemModelInfo<PathInfo>& info : list)
        if (info.data.kind == kind && info.data.name == name)
            return &info;
    return nullptr;
}

} // namespace

ParentProjectPrivate::ParentProjectPrivate(ParentProject* parentProject, const QString& rootPath,
                                           Archive& archive)
    : DirectoryPath(rootPath), m_archive(&archive), owner(parentProject)
{
    m_archive->addRef();
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &ParentProjectPrivate::directoryChanged);
}

ParentProjectPrivate::~ParentProjectPrivate()
{
    // The nodes go while the watcher still exists: folder nodes stop watching on the way.
    QList<BasePath*>& top = children();
    // Qt's model takes no empty range, so an empty tree announces nothing. takeLast() unlinks a
    // node before its destructor runs.
    if (!top.isEmpty()) {
        owner->beginRemoveRows(QModelIndex(), 0, top.size() - 1);
        while (!top.isEmpty())
            delete top.takeLast();
        owner->endRemoveRows();
    }
    m_archive->release();
}

Archive* ParentProjectPrivate::archive() const { return m_archive; }
QFileSystemWatcher* ParentProjectPrivate::watcher() { return &m_watcher; }

// A node knows its parent before the parent lists it, as in addPath(), so a parent pointer alone
// proves nothing: each step up must find the node among the children, and the climb must end at
// this root.
bool ParentProjectPrivate::isLinked(const BasePath* node) const
{
    for (; node->parentPath(); node = node->parentPath())
        if (!node->parentPath()->children().contains(const_cast<BasePath*>(node)))
            return false;
    return node == this;
}

QModelIndex ParentProjectPrivate::indexOf(const BasePath* node) const
{
    if (!node || node == this)
        return QModelIndex();
    return owner->createIndex(node->row(), 0, const_cast<BasePath*>(node));
}

void ParentProjectPrivate::updateNode(BasePath* node, const QList<ItemModelInfo<PathInfo>>& wanted)
{
    // A folder lists itself before it is linked; the model hears of it when it is linked.
    const bool linked = isLinked(node);
    owner->_updateNode(linked ? indexOf(node) : QModelIndex(), node, node->children(), wanted,
                       true, linked, true);
}

// The entry stays with a null node, so the project still counts as open; users of the map must
// expect null.
void ParentProjectPrivate::nodeDestroyed(BasePath* node)
{
    for (auto it = projects.begin(); it != projects.end(); ++it)
        if (it.value() == node)
            it.value() = nullptr;
}

void ParentProjectPrivate::addRef(Project* project)
{
    // A second call for the same project doesn't count, so one release() undoes any number of
    // them.
    if (projects.contains(project))
        return;
    ++refCount;
    ProjectFile* main = project->mainFile();
    const QString name = main->fileName();
    QString folder = main->archive()->absoluteFilePath(name);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString base = absolutePath();
    BasePath* node = this;
    // An unnamed main file, or one directly in the root, belongs to the root node. With the root
    // "/g/" a folder "/g/maps/" becomes "maps/"; a folder elsewhere is hung under the root by its
    // full path.
    if (!name.isEmpty() && folder != base) {
        // Below the root the folder is walked from the root, not repeated under it.
        const QString below = folder.startsWith(base) ? folder.mid(base.length()) : folder;
        node = addPath(this, below, 0, QStringList());
    }
    projects.insert(project, node ? node : this);
    updateProjectFiles(project);
}

bool ParentProjectPrivate::usedByOtherProject(const BasePath* node, const Project* except) const
{
    // Climbing from the other projects' nodes finds both a project on this very node and one whose
    // node lies below it; deleting the node would take either away.
    for (auto it = projects.cbegin(); it != projects.cend(); ++it) {
        if (it.key() == except || !it.value())
            continue;
        for (const BasePath* p = it.value(); p; p = p->parentPath())
            if (p == node)
                return true;
    }
    return false;
}

void ParentProjectPrivate::release(Project* project)
{
    const QList<ProjectFile*> members = project->files();
    for (ProjectFile* file : members)
        emit owner->fileClosed(file);
    auto entry = projects.find(project);
    if (entry == projects.end())
        return;
    BasePath* node = entry.value();
    // Erased first, so that the rebuild below no longer collects this project's files.
    projects.erase(entry);
    // A node shared with another project (or holding one's node) stays; its member files
    // are recomputed for the remaining users.
    if (node && node != this) {
        if (!usedByOtherProject(node, project)) {
            removeNode(node);
        } else {
            // One project is enough: updateProjectFiles() gathers the files of all projects on the
            // node.
            for (auto it = projects.cbegin(); it != projects.cend(); ++it)
                if (it.value() == node) {
                    updateProjectFiles(it.key());
                    break;
                }
        }
    }
    // deleteThis() may destroy this object along with its owner, so nothing may follow it.
    if (--refCount == 0)
        owner->deleteThis();
}

// Builds the wanted entries from scratch out of the member and main files of all projects on the
// node, since one folder can hold several projects. The project must already be in the map, where
// its node is looked up.
void ParentProjectPrivate::updateProjectFiles(Project* project)
{
    BasePath* node = projects.value(project);
    if (!node)
        return;
    QList<Project::FileInfo> entries;
    for (auto it = projects.cbegin(); it != projects.cend(); ++it) {
        if (it.value() != node)
            continue;
        entries += it.key()->memberFiles();
        const QString main = it.key()->mainFile()->fileName();
        if (!main.isEmpty()) {
            Project::FileInfo info;
            info.name = QFileInfo(main).fileName();
            entries.append(info);
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Project::FileInfo& a, const Project::FileInfo& b) { return a.name < b.name; });
    QList<ItemModelInfo<PathInfo>> top;
    for (const Project::FileInfo& entry : entries) {
        QStringList parts = (QLatin1Char('/') + entry.name).split(QLatin1Char('/'));
        parts.removeFirst();
        QList<ItemModelInfo<PathInfo>>* level = &top;
        // "img/a.p" becomes a Directory entry "img" holding a ProjectFileNode "a.p". Entries
        // already there are reused, so "img/b.p" joins the same folder and a file listed twice
        // appears once.
        for (int i = 0; i < parts.size(); ++i) {
            const bool last = i == parts.size() - 1;
            const qint32 kind = last ? PathInfo::ProjectFileNode : PathInfo::Directory;
            ItemModelInfo<PathInfo>* info = findDescription(*level, kind, parts.at(i));
            if (!info) {
                level->append({{}, last ? PathInfo::file(PathInfo::ProjectFileNode, parts.at(i), entry.type)
                                        : PathInfo(parts.at(i), 0, QStringList())});
                info = &level->last();
            }
            // The pointer stays good: this entry appends only further down, and the next one
            // starts at top again.
            level = &info->children;
        }
    }
    updateNode(node, top);
}

// Walks down from start and creates the folders that are missing, so type and filters apply to new
// nodes only. A path without parts gives null.
BasePath* ParentProjectPrivate::addPath(BasePath* start, const QString& path,
                                        ParentProject::PathType type, const QStringList& filters)
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty())
        return nullptr;
    BasePath* node = start;
    for (const QString& part : parts) {
        BasePath* next = node->child(part);
        if (!next) {
            next = new DirectoryPath(node, part, type, filters);
            const bool linked = isLinked(node);
            const int row = node->children().size();
            // Rows below an unlinked node are unknown to the model and must not be announced.
            if (linked)
                owner->beginInsertRows(indexOf(node), row, row);
            node->children().append(next);
            if (linked)
                owner->endInsertRows();
        }
        node = next;
    }
    return node;
}

BasePath* ParentProjectPrivate::findPath(const QString& path) const
{
    QString rest = path;
    if (rest.startsWith(pathName()))
        rest = rest.mid(pathName().length() + 1);
    const QStringList parts = pathParts(rest);
    // The root's own path leaves no parts, so removePath() can't reach the root.
    if (parts.isEmpty())
        return nullptr;
    const BasePath* node = this;
    for (const QString& part : parts)
        if (!(node = node->child(part)))
            return nullptr;
    return const_cast<BasePath*>(node);
}

void ParentProjectPrivate::removeNode(BasePath* node)
{
    BasePath* parent = node->parentPath();
    const int row = node->row();
    if (!parent || row < 0)
        return;
    owner->beginRemoveRows(indexOf(parent), row, row);
    parent->children().removeAt(row);
    owner->endRemoveRows();
    // Deleted only after the model has dropped the row, so no view can still ask for it.
    delete node;
}

void ParentProjectPrivate::removePath(const QString& path)
{
    if (BasePath* node = findPath(path))
        removeNode(node);
}

void ParentProjectPrivate::listProjects(const BasePath* node, QStringList& paths) const
{
    // Opened projects are left out because saveAs() writes those through their Project; the others
    // are given relative to the root for copying. The walk doesn't go below a project node.
    if (node->isProject()) {
        bool opened = false;
        for (BasePath* used : projects)
            opened = opened || used == node;
        if (!opened)
            paths.append(node->relativePath());
        return;
    }
    for (const BasePath* child : node->children())
        listProjects(child, paths);
}

void ParentProjectPrivate::directoryChanged(const QString& path)
{
    // The cast also turns away null, as for a folder that has left the tree.
    if (auto* folder = dynamic_cast<DirectoryPath*>(findPath(path)))
        folder->update();
}

void ParentProjectPrivate::fail(const QString& name, JobStats* job)
{
    failed.append(name);
    if (job)
        job->error(ParentProject::tr("Can't write the file '%1'.").arg(name));
}

} // namespace KV

namespace KV {

void ParentProjectPrivate::saveProject(Project* project, Archive& archive, const QString& folder,
                                       bool copy, JobStats* job)
{
    // saveAll() gets no job, so its failures reach job only through fail().
    if (project->saveAll(archive, folder, copy, nullptr))
        return;
    // A refused destination names no file: the folder stands for all of them.
    if (project->failedFiles().isEmpty())
        fail(folder, job);
    for (const QString& name : project->failedFiles())
        fail(name, job);
}

} // namespace KV
