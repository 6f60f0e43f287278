#pragma once

#include "kv/kvglobal.h"
#include "kv/core/object.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace KV {

class Archive;
class MessageList;
class ParentProject;
class ProjectFile;
class ProjectPrivate;

// One unit of content (a character, a stage, a screenpack, ...): a main definition file and
// the member files it names, grouped by FileType. Engine plug-ins derive their projects from
// it and supply the name, version, file list and coordinate space.
class KV_EXPORT Project : public QObject, public Object
{
    Q_OBJECT
public:
    enum FileType { Main = 0, Sprites = 1, Sounds = 2, Animations = 3, Scripts = 4 };
    // A set of FileType bits: the bit of a type is 1 << type.
    using FileTypes = quint32;

    // One member file as the main file names it.
    struct FileInfo
    {
        qint32 type = 0;  // engine-defined kind; 0 marks the main file
        QString name;     // relative to the project's folder, may hold "../"
    };

    // mainFile must not be null; the project takes one reference of its own on it.
    Project(ParentProject* parent, int type, ProjectFile* mainFile, bool addMainFile);
    ~Project() override;

    // Flushes and drops the archive, unregisters from the parent and releases the member
    // files. The derived class destroys the object afterwards.
    void release() override;
    virtual QVariant option(const QString& key, QVariant fallback) const;
    virtual bool isEmpty() const;
    virtual bool isModified() const;
    virtual QString name() const = 0;
    virtual QString versionString() const = 0;
    virtual QPair<qint32, qint32> localCoord() const = 0;
    virtual QPair<qreal, qreal> scale() const = 0;
    virtual void fileList(QList<FileInfo>& files) const = 0;
    // Writes the member files below folder in archive. With copy the project keeps its
    // binding; without, it moves there. False when the archive is read-only or any single
    // write or copy failed (failedFiles() names those).
    virtual bool saveAll(Archive& archive, const QString& folder, bool copy, QStringList* names);
    // Reads every member file that still exists in its archive again; failedFiles() names
    // those that could not be read.
    virtual void reload();

    ParentProject* parent() const;
    int type() const;
    Archive* archive() const;
    MessageList* messages() const;
    ProjectFile* mainFile() const;
    QString fileName() const;
    // The folder that holds the main file.
    QString absolutePath() const;
    // The project's folder relative to the parent's root, without leading or trailing "/".
    QString basePath() const;
    QString typeName() const;

    QVariant option(const QString& key) const;
    void setOption(const QString& key, const QVariant& value, bool global = false);

    // The project keeps the reference the caller hands over. False when the file is in the
    // group already.
    bool addFile(ProjectFile* file, int type);
    // Gives the project's reference back to the caller.
    ProjectFile* takeFile(ProjectFile* file);
    void removeFile(ProjectFile* file);
    void removeFile(int type, unsigned index);
    void moveFile(int type, unsigned from, unsigned to);

    QList<ProjectFile*> files() const;
    unsigned fileCount() const;
    const QMap<ProjectFile*, FileTypes>& filesWithIDs() const;
    FileTypes fileID(ProjectFile* file) const;
    QList<ProjectFile*>& filesByType(int type);
    ProjectFile* file(int type) const;
    unsigned selectedFile(int type) const;
    void setSelectedFile(int type, unsigned index);

    // Registers the project with its parent.
    void addToParent();

    // The targets whose write or copy failed in the last saveAll, or the files that the
    // last reload could not read.
    QStringList failedFiles() const;

signals:
    void nameChanged();
    void fileAdded(const KV::ProjectFile* file, int type);
    void fileRemoved(const KV::ProjectFile* file, int type);

public slots:
    void fileHierarchyChanged();

    // fileList() with each name resolved to the letter case and "/" separators that the
    // project's archive really holds (content made on Windows).
    QList<FileInfo> memberFiles() const;

private:
    void saveFromMemory(Archive& destination, const QString& dest, bool copy,
                        QList<FileInfo>& list);
    void copyFromStorage(Archive& destination, const QString& dest, const QList<FileInfo>& list);

    qint32 m_type;
    Archive* m_archive;
    std::unique_ptr<ProjectPrivate> d;
};

} // namespace KV
