#pragma once

#include "kv/kvglobal.h"
#include "kv/core/lifetoken.h"
#include "kv/core/object.h"
#include "kv/core/searchresult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QAbstractItemModel;

namespace KV {

class Archive;
class JobStats;
class Messages;
class Project;
class RegExp;
class ProjectFilePrivate;

// The reference-counted base of every file a project holds. It keeps the binding to the
// archive the file was last read from or written to, the file's own options (falling back
// to the project's and then to the application's), and the operations through which the
// program loads, saves, searches and replaces without knowing the file's kind.
class KV_EXPORT ProjectFile : public Object
{
public:
    // The hits of search(), replace() and the engine's own searches.
    using SearchResult = KV::SearchResult;

    // Bits of capabilities().
    enum Capability : unsigned {
        SharedContent = 1,  // content shared with another open file: discard without asking
        AsyncSave = 4,      // toFile honours AsyncFlag
        TextDocument = 8,
    };
    // Bits of the toFile/fromFile flags.
    enum TransferFlag : unsigned {
        CopyFlag = 1,   // transfer without rebinding the file
        AsyncFlag = 2,  // save on the thread pool (only with AsyncSave)
        // Read only what search() sees, for a search of a file no editor holds: a file
        // read so is never saved or shown.
        ListFlag = 4,
    };

    ProjectFile();

    // Drops one reference; at zero the file destroys itself through deleteThis().
    void release() override;
    ~ProjectFile() override;
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;

    // The bound archive, or the file-system archive while unbound. Never null.
    virtual Archive* archive() const;
    // The owning project; null until the file is added to one.
    virtual Project* project() const;
    virtual QAbstractItemModel* model();
    virtual unsigned capabilities() const;
    virtual bool canSave() const;
    virtual bool isModified() const;
    virtual bool isEmpty() const = 0;
    virtual void reset();
    // Derived classes transfer the content and then call the base, which rebinds the file
    // (unless CopyFlag) and announces the save to the parent project. The base returns false.
    virtual bool toFile(Archive& archive, const QString& name, unsigned flags, JobStats* job);
    virtual bool fromFile(Archive& archive, const QString& name, unsigned flags, JobStats* job);
    virtual QString fileName() const;
    // The last "/"-separated part of fileName().
    virtual QString displayName() const;
    // Waits for a running asynchronous save and completes it, so that isModified() then
    // tells what the save left unsaved. Nothing to wait for in the base.
    virtual void waitForSave();
    virtual void beginChange();
    virtual void endChange();
    virtual void undo();
    virtual void redo();
    virtual QList<SearchResult> search(const RegExp& pattern, unsigned flags) const = 0;
    virtual void replace(const QList<SearchResult>& results, const QString& with) = 0;
    // The file's own value, else the project's, else the application's.
    virtual QVariant option(const QString& key) const;
    virtual QVariant option(const QString& key, QVariant fallback) const;
    // A null value removes the key. With toProject (and a project) the value goes to the
    // project, and with global also to the application settings.
    virtual void setOption(const QString& key, const QVariant& value, bool toProject = false,
                           bool global = false);
    virtual void deleteThis() = 0;
    // Null in every file class of the system.
    virtual const char* fileExtension() const;
    // The file's message source, or null.
    virtual Messages* fileMessages() const = 0;
    // The file that holds this one's content and joins every project this one joins (a
    // view over a code document's nodes names its document); null in the base.
    virtual ProjectFile* contentFile() const;

    void addRef();
    int refCount() const;
    bool isReadOnly() const;
    bool fileExists() const;
    // Ends with the file.
    const LifeToken& life() const { return m_life; }

private:
    friend class Project;
    void setProject(Project* project);
    // Binds the file to archive (taking a reference); false when it was bound there already.
    bool bindArchive(Archive& archive);

    std::unique_ptr<ProjectFilePrivate> d;
    LifeToken m_life;
};

} // namespace KV
