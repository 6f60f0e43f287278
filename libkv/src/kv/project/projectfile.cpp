/*
 * Provides the bookkeeping that concrete files inherit: a reference count, an archive binding and
 * an option map. The binding changes when a derived toFile() or fromFile() has done its transfer
 * and calls the base, or when Project rebinds its members during a save. Both base transfers also
 * notify the parent project through its signals. Many of the other methods are neutral defaults
 * for derived classes to override.
 */
#include "projectfile.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

#include <QMap>

namespace KV {

class ProjectFilePrivate
{
public:
    // Not owned: no reference is taken on the project.
    Project* project = nullptr;
    // Holds one reference while it is not null.
    Archive* archive = nullptr;
    QMap<QString, QVariant> options;
    // Starts at 1 for the creator, who hands that reference on or drops it with release().
    qint32 references = 1;
};

ProjectFile::ProjectFile() : d(new ProjectFilePrivate) {}

void ProjectFile::release()
{
    if (--d->references == 0)
        deleteThis();
}

ProjectFile::~ProjectFile()
{
    if (d->archive)
        d->archive->release();
}

Archive* ProjectFile::archive() const
{
    return d->archive ? d->archive : FileSystemArchive::instance();
}

Project* ProjectFile::project() const { return d->project; }
QAbstractItemModel* ProjectFile::model() { return nullptr; }
unsigned ProjectFile::capabilities() const { return 0; }
bool ProjectFile::canSave() const { return false; }
bool ProjectFile::isModified() const { return false; }
void ProjectFile::reset() {}

bool ProjectFile::bindArchive(Archive& archive)
{
    // Leaving early keeps it at one archive reference per file, however often the same archive is
    // bound.
    if (d->archive == &archive)
        return false;
    archive.addRef();
    if (d->archive)
        d->archive->release();
    d->archive = &archive;
    return true;
}

void ProjectFile::setProject(Project* project) { d->project = project; }

bool ProjectFile::toFile(Archive& archive, const QString&, unsigned flags, JobStats*)
{
    if (flags & CopyFlag)
        return false;
    // fileSaved goes out only when the save changed the binding; saving again to the bound archive
    // ends here.
    if (!bindArchive(archive))
        return false;
    if (d->project && d->project->parent())
        emit d->project->parent()->fileSaved(this);
    return false;
}

bool ProjectFile::fromFile(Archive& archive, const QString&, unsigned flags, JobStats*)
{
    if (!(flags & CopyFlag))
        bindArchive(archive);
    // Unlike fileSaved, fileOpened is emitted even with CopyFlag or an unchanged binding.
    if (d->project && d->project->parent())
        emit d->project->parent()->fileOpened(this);
    return false;
}

QString ProjectFile::fileName() const { return QString(); }

QString ProjectFile::displayName() const
{
    // Splitting an empty name still gives one empty part, so last() is valid.
    return fileName().split(QLatin1Char('/')).last();
}

void ProjectFile::waitForSave() {}

void ProjectFile::beginChange() {}
void ProjectFile::endChange() {}
void ProjectFile::undo() {}
void ProjectFile::redo() {}

QVariant ProjectFile::option(const QString& key) const
{
    QVariant value = d->options.value(key);
    if (value.isValid())
        return value;
    // The project does its own fallback to the application, so the lookup ends here for a file
    // that has one.
    if (d->project)
        return d->project->option(key);
    if (Interface* application = Interface::instance())
        return application->option(key, QVariant());
    return QVariant();
}

QVariant ProjectFile::option(const QString& key, QVariant fallback) const
{
    QVariant value = option(key);
    return value.isValid() ? value : fallback;
}

void ProjectFile::setOption(const QString& key, const QVariant& value, bool toProject, bool global)
{
    // The file's own entry stays and still wins in option(). Without a project the value is stored
    // in the file and global has no effect.
    if (toProject && d->project) {
        d->project->setOption(key, value, global);
        return;
    }
    if (value.isNull())
        d->options.remove(key);
    else
        d->options.insert(key, value);
}

const char* ProjectFile::fileExtension() const { return nullptr; }

ProjectFile* ProjectFile::contentFile() const { return nullptr; }

void ProjectFile::addRef() { ++d->references; }
int ProjectFile::refCount() const { return d->references; }

bool ProjectFile::isReadOnly() const
{
    const QString name = fileName();
    // A file without a name is not read-only, since there is nothing stored to protect.
    return !name.isEmpty() && !archive()->isWritable(name);
}

bool ProjectFile::fileExists() const { return archive()->fileExists(fileName()); }

} // namespace KV
