#pragma once

#include "kv/project/directorypath.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QMap>
#include <QObject>

namespace KV {

// The private part of a parent project; itself the root node of the project tree.
class ParentProjectPrivate : public QObject, public DirectoryPath
{
    Q_OBJECT

public:
    ParentProjectPrivate(ParentProject* owner, const QString& rootPath, Archive& archive);
    ~ParentProjectPrivate() override;

    using BasePath::children;
    using BasePath::setPathName;

    Archive* archive() const override;
    QFileSystemWatcher* watcher() override;
    void updateNode(BasePath* node, const QList<ItemModelInfo<PathInfo>>& wanted) override;
    void nodeDestroyed(BasePath* node) override;

    void addRef(Project* project);
    void release(Project* project);
    void updateProjectFiles(Project* project);
    BasePath* addPath(BasePath* start, const QString& path, ParentProject::PathType type,
                      const QStringList& filters);
    void removePath(const QString& path);
    BasePath* findPath(const QString& path) const;
    void listProjects(const BasePath* node, QStringList& paths) const;
    QModelIndex indexOf(const BasePath* node) const;

    // The "backup" folder of this content, and the dated backup path for a name.
    QString backupFolder() const;
    QString backupPath(const QString& name, const QDateTime& time) const;

    // The bookkeeping of a whole-content operation: files whose write failed.
    void fail(const QString& name, JobStats* job);
    // A project's saveAll, its failures recorded.
    void saveProject(Project* project, Archive& archive, const QString& folder, bool copy, JobStats* job);

    int refCount = 0;
    Archive* m_archive;
    ParentProject* owner;
    QMap<Project*, BasePath*> projects;
    QFileSystemWatcher m_watcher;
    QStringList failed;

public slots:
    void directoryChanged(const QString& path);

private:
    bool isLinked(const BasePath* node) const;
    bool usedByOtherProject(const BasePath* node, const Project* except) const;
    void removeNode(BasePath* node);
};

} // namespace KV
