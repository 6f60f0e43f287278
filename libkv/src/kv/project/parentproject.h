#pragma once

#include "kv/kvglobal.h"
#include "kv/models/treemodel.h"
#include "kv/project/commandline.h"

#include <QIcon>
#include <QList>
#include <QStringList>

#include <memory>

class QProcess;

namespace KV {

class Archive;
class Engine;
class JobStats;
class ProgressProvider;
class Project;
class ProjectFile;
class ParentProjectPrivate;

// An opened folder or archive of content: it holds the projects opened from it, deletes
// itself when the last one is released, and is the item model of the project tree (folder
// listings kept up to date by a watcher, mixed with the member files of the opened projects).
// Engine plug-ins derive their own parent projects from it.
class KV_EXPORT ParentProject : public TreeModel
{
    Q_OBJECT
public:
    // A node of the project tree as the program and the engines see it.
    class KV_EXPORT Path
    {
    public:
        virtual ~Path();
        virtual QString absolutePath() const = 0;
        virtual QString pathName() const = 0;
        virtual bool isDirectory() const = 0;
        virtual bool isProject() const = 0;
        virtual bool isFile() const = 0;
        virtual int fileType() const = 0;
    };

    // What a folder node lists: a set of the bits below (0 lists and watches nothing).
    using PathType = quint32;
    enum : quint32 { ListFolders = 1, ListFiles = 2 };

    // One run of an external engine program.
    struct ProcessInfo
    {
        QString executable;
        CommandLine parameters;
        QStringList temporaries;  // files and folders (ending with "/") removed after the run
    };

    // root: the folder of the opened definition file as archive reports it (empty for a new
    // project). Takes a reference on the archive.
    ParentProject(const QString& root, Archive& archive);
    ~ParentProject() override;

    virtual Engine* engine() const = 0;
    // Writes what the run needs and fills the placeholders of the parameters; every path
    // it made is in the temporaries, also when it answers false (the run is then off).
    virtual bool saveToRun(ProcessInfo& info) = 0;
    // The engine run's standard output up to its first zero byte, as UTF-8.
    virtual QString outputString(QProcess* process) const;
    virtual QIcon fileIcon(int type) const;
    virtual void fileListWithDependencies(const QString& path, QStringList& files) const = 0;
    virtual void deleteThis() = 0;

    Archive* archive() const;
    // The root folder followed by "/".
    QString basePath() const;
    int refCount() const;
    QList<Project*> openedProjects() const;

    void addRef(Project* project);
    Path* addPath(const QString& path, PathType type, const QStringList& filters = QStringList());
    void removePath(const QString& path);
    bool isGame() const;
    // The node of an absolute path below the root; null for the root itself and for paths
    // ending in "/".
    Path* filePath(const QString& path) const;
    Path* itemPath(const QModelIndex& index) const;
    Path* projectForFile(const Path* node) const;

    // Whole-content operations. Each returns false when any single write failed and then
    // names the failing files in failedFiles() (and reports them to the job when one is given).
    bool save(ProgressProvider* provider);
    bool saveAs(const QString& path, JobStats* job);
    // A dated copy of every registered project in the "backup" folder: a zip when a "ZIP"
    // archive extension is registered, else a folder.
    bool backup(const QString& name, JobStats* job);
    // False when the archive is read-only or a file could not be copied back.
    bool restoreBackup(const QString& name, JobStats* job);
    QStringList failedFiles() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void fileAdded(KV::ProjectFile* file);
    void fileClosed(KV::ProjectFile* file);
    void fileOpened(KV::ProjectFile* file);
    void fileSaved(KV::ProjectFile* file);

private:
    friend class Project;
    friend class ParentProjectPrivate;

    std::unique_ptr<ParentProjectPrivate> d;
};

// The suffix of a file name (after its last dot), upper-cased, as Latin-1 bytes.
KV_EXPORT QByteArray fileExtension(const QString& fileName);

// path written relative to the folder base ("../" for each base component past the common
// part); "\" counts as "/".
KV_EXPORT QString absolutePathToRelative(const QString& path, const QString& base);

} // namespace KV
