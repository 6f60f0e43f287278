/*
 * Holds a set of reference-counted files as one unit, together with their options, their messages
 * and the archive they live in. Membership is stored twice in ProjectPrivate: types maps a file to
 * its bit set, byType lists the files of a type in order, and adding or removing has to change
 * both. A save goes through saveAll(): saveFromMemory() writes loaded files and strikes them off
 * the list, then copyFromStorage() handles the rest. The project switches to the destination
 * archive after both steps, because paths and copies still depend on the old one.
 */
#include "project.h"
#include "project_p.h"

#include "kv/archive/archive.h"
#include "kv/core/names.h"
#include "kv/engineapi/engine.h"
#include "kv/core/interface.h"
#include "kv/project/messages.h"
#include "kv/project/parentproject.h"
#include "kv/project/parentproject_p.h"
#include "kv/project/projectfile.h"

#include <QDir>

namespace KV {

namespace {

const char* const codeOptions[] = {KV::Names::parseCode, KV::Names::highlightCode, KV::Names::modelCode};

// A null value removes the key instead of storing it, so that option() falls through to the
// application's setting.
void storeOption(QMap<QString, QVariant>& map, const QString& key, const QVariant& value)
{
    if (value.isNull())
        map.remove(key);
    else
        map.insert(key, value);
}

// a and b joined by exactly one "/" (a may be empty).
QString joinPath(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const bool slashA = a.endsWith(QLatin1Char('/'));
    const bool slashB = b.startsWith(QLatin1Char('/'));
    if (slashA && slashB)
        return a + b.mid(1);
    if (slashA || slashB)
        return a + b;
    return a + QLatin1Char('/') + b;
}

// Whether `path` is `folder` or lies in it; a name that climbs out through "../" does not.
bool isBelow(const QString& path, const QString& folder)
{
    const QString clean = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(folder);
    // The added "/" keeps siblings out: "/data/kfm2" starts with "/data/kfm" but does not lie in
    // it. cleanPath() has already turned "/data/kfm/../x" into "/data/x", which fails the test as
    // well.
    return clean == base || clean.startsWith(base + QLatin1Char('/'));
}

} // namespace

ProjectPrivate::ProjectPrivate(Project* project, ParentProject* parentProject, ProjectFile* main)
    : MessageList(project), parent(parentProject), mainFile(main)
{
    // This reference is separate from the one that membership holds, so fileName() and the paths
    // derived from it keep working after the main file has left its groups, until the destructor
    // drops it.
    mainFile->addRef();
}

ProjectPrivate::~ProjectPrivate() { mainFile->release(); }

Project::Project(ParentProject* parent, int type, ProjectFile* mainFile, bool addMainFile)
    : QObject(nullptr), m_type(type), m_archive(parent->archive()),
      d(new ProjectPrivate(this, parent, mainFile))
{
    m_archive->addRef();
    Interface* application = Interface::instance();
    // The code options move from the main file to the project. They must be read here, before the
    // loop below removes them from the file; once the file belongs to the project, its lookups
    // reach the project's copy.
    for (const char* key : codeOptions) {
        const QString name = QLatin1String(key);
        const QVariant value = mainFile->option(name);
        if (application)
            application->setOption(name, value);
        storeOption(d->options, name, value);
    }
    for (const char* key : {KV::Names::highlightCode, KV::Names::parseCode, KV::Names::modelCode})
        mainFile->setOption(QLatin1String(key), QVariant());
    if (addMainFile)
        addFile(mainFile, Main);
}

// Defined here because the unique_ptr needs the complete ProjectPrivate, whose destructor then
// drops the extra reference on the main file.
Project::~Project() = default;

void Project::release()
{
    // Pending archive changes are flushed while the project still holds its reference. With the
    // pointer cleared, absolutePath() returns an empty string from here on.
    if (m_archive) {
        m_archive->flush();
        m_archive->release();
        m_archive = nullptr;
    }
    d->parent->d->release(this);
    const QList<ProjectFile*> members = d->types.keys();
    for (ProjectFile* file : members)
        file->release();
}

QVariant Project::option(const QString& key) const
{
    const QVariant value = d->options.value(key);
    if (value.isValid())
        return value;
    if (Interface* application = Interface::instance())
        return application->option(key, QVariant());
    return QVariant();
}

QVariant Project::option(const QString& key, QVariant fallback) const
{
    const QVariant value = option(key);
    return value.isValid() ? value : fallback;
}

void Project::setOption(const QString& key, const QVariant& value, bool global)
{
    if (global)
        if (Interface* application = Interface::instance())
            application->setOption(key, value);
    storeOption(d->options, key, value);
}

// A project without members counts as empty; one file with content is enough to make it non-empty.
bool Project::isEmpty() const
{
    for (auto it = d->types.cbegin(); it != d->types.cend(); ++it)
        if (!it.key()->isEmpty())
            return false;
    return true;
}

bool Project::isModified() const
{
    for (auto it = d->types.cbegin(); it != d->types.cend(); ++it)
        if (it.key()->isModified())
            return true;
    return false;
}

ParentProject* Project::parent() const { return d->parent; }
int Project::type() const { return m_type; }
Archive* Project::archive() const { return m_archive; }
MessageList* Project::messages() const { return d.get(); }
ProjectFile* Project::mainFile() const { return d->mainFile; }
QString Project::fileName() const { return d->mainFile->fileName(); }

QString Project::absolutePath() const
{
    return m_archive ? m_archive->absoluteFilePath(fileName()) : QString();
}

// With a parent root of "/games/root" (11 characters) and a project in "/games/root/chars/kfm",
// mid(11) leaves "/chars/kfm" and the loops trim it to "chars/kfm". A project directly in the root
// gives an empty string, which joinPath() skips.
QString Project::basePath() const
{
    QString path = absolutePath().mid(d->parent->basePath().length());
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString Project::typeName() const
{
    Engine* engine = d->parent->engine();
    return engine ? engine->queryString(Engine::ProjectTypeName, unsigned(m_type)) : QString();
}

// A file may join several groups, one call per type, but release() and removeFile() drop a single
// reference on it however many groups list it.
bool Project::addFile(ProjectFile* file, int type)
{
    // The type must lie in 0 to 31 to fit the 32-bit set. A file that is both Main (bit 1) and
    // Animations (bit 8) has the value 9.
    const FileTypes bit = FileTypes(1) << type;
    FileTypes& types = d->types[file];
    if (types & bit)
        return false;
    types |= bit;
    // A file showing another's content brings that file into the project too, with the
    // content's messages.
    if (ProjectFile* content = file->contentFile()) {
        // The content file gets the project pointer and its messages are registered, but it gets
        // no entry in types, so the project does not release it.
        content->setProject(this);
        if (Messages* source = content->fileMessages())
            d->registerMessages(source);
    }
    if (Messages* source = file->fileMessages())
        d->registerMessages(source);
    file->setProject(this);
    QList<ProjectFile*>& group = d->byType[type];
    // The size before appending is the index of the new file, so the file added last becomes the
    // selected one of its type.
    d->selected[type] = unsigned(group.size());
    group.append(file);
    emit fileAdded(file, type);
    emit d->parent->fileAdded(file);
    return true;
}

ProjectFile* Project::takeFile(ProjectFile* file)
{
    // Both tables are updated before any signal goes out, so slots already see the project without
    // the file.
    const FileTypes types = d->types.take(file);
    for (auto it = d->byType.begin(); it != d->byType.end(); ++it)
        it.value().removeAll(file);
    // One fileRemoved goes out for each type the file had, then a final one with -1 for the file
    // as a whole.
    for (int type = 0; type < 32; ++type)
        if (types & (FileTypes(1) << type))
            emit fileRemoved(file, type);
    emit fileRemoved(file, -1);
    return file;
}

void Project::removeFile(ProjectFile* file)
{
    // fileClosed is emitted while the file is still a member, and the reference is dropped last,
    // so the pointer stays valid in all the slots.
    emit d->parent->fileClosed(file);
    takeFile(file)->release();
}

void Project::removeFile(int type, unsigned index)
{
    QList<ProjectFile*>& group = d->byType[type];
    if (index >= unsigned(group.size()))
        return;
    ProjectFile* file = group.takeAt(int(index));
    auto entry = d->types.find(file);
    if (entry == d->types.end())
        return;
    const FileTypes bit = FileTypes(1) << type;
    // If this was the file's last group, the file leaves the project and its reference is dropped.
    // Otherwise just the bit goes: removing type 3 from the value 9 leaves 1, and the file stays a
    // member as Main.
    if (entry.value() == bit) {
        d->types.erase(entry);
        emit fileRemoved(file, type);
        emit d->parent->fileClosed(file);
        file->release();
    } else {
        entry.value() &= ~bit;
        emit fileRemoved(file, type);
    }
}

void Project::moveFile(int type, unsigned from, unsigned to)
{
    QList<ProjectFile*>& group = d->byType[type];
    const unsigned size = unsigned(group.size());
    if (from < size && to < size)
        group.move(int(from), int(to));
}

QList<ProjectFile*> Project::files() const { return d->types.keys(); }
unsigned Project::fileCount() const { return unsigned(d->types.size()); }
const QMap<ProjectFile*, Project::FileTypes>& Project::filesWithIDs() const { return d->types; }
Project::FileTypes Project::fileID(ProjectFile* file) const { return d->types.value(file, 0); }
// The caller gets the live list, and asking for an unknown type creates an empty one. Changes made
// through it do not reach types or selected.
QList<ProjectFile*>& Project::filesByType(int type) { return d->byType[type]; }

ProjectFile* Project::file(int type) const
{
    const QList<ProjectFile*> group = d->byType.value(type);
    if (group.isEmpty())
        return nullptr;
    // The selection is a position, not a file, so moves and removals can put another file behind
    // it. A position past the end falls back to the first file: position 2 with two files left
    // returns the one at 0.
    const unsigned index = d->selected.value(type, 0);
    return index < unsigned(group.size()) ? group.at(int(index)) : group.first();
}

unsigned Project::selectedFile(int type) const { return d->selected.value(type, 0); }
void Project::setSelectedFile(int type, unsigned index) { d->selected[type] = index; }
void Project::addToParent() { d->parent->addRef(this); }
QStringList Project::failedFiles() const { return d->failed; }

void Project::fileHierarchyChanged()
{
    if (d->mainFile)
        d->parent->d->updateProjectFiles(this);
}

QList<Project::FileInfo> Project::memberFiles() const
{
    QList<FileInfo> list;
    fileList(list);
    const QString root = absolutePath() + QLatin1Char('/');
    for (FileInfo& info : list) {
        // Names written on Windows: "\" separators and any letter case.
        const QString fixed = fixFileCase(root, *m_archive, info.name);
        // A resolved path inside the project's folder is cut back to a relative name. Otherwise
        // the engine's own name is kept and only its separators are converted.
        if (fixed.startsWith(root))
            info.name = fixed.mid(root.length());
        else
            info.name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    return list;
}

void Project::reload()
{
    d->failed.clear();
    const QList<ProjectFile*> members = d->types.keys();
    for (ProjectFile* file : members) {
        Archive* archive = file->archive();
        const QString name = file->fileName();
        // A file missing from its archive is skipped and keeps its loaded content; it is not
        // reported as failed.
        if (archive->fileExists(name) && !file->fromFile(*archive, name, 0, nullptr))
            d->failed.append(name);
    }
}

bool Project::saveAll(Archive& destination, const QString& folder, bool copy, QStringList* names)
{
    if (destination.isReadOnly())
        return false;
    d->failed.clear();
    QList<FileInfo> list = memberFiles();
    QString dest = folder;
    if (!dest.endsWith(QLatin1Char('/')))
        dest += QLatin1Char('/');
    const QString root = absolutePath();
    // A copy needs the main file in the list too. In a move, saveFromMemory() leaves the main file
    // out of its writes.
    if (copy) {
        FileInfo main;
        main.name = fileName().mid(root.length() + 1);
        list.append(main);
    }
    // The names are collected now because saveFromMemory() removes the entries it handles.
    if (names)
        for (const FileInfo& info : list)
            names->append(info.name);
    saveFromMemory(destination, dest, copy, list);
    copyFromStorage(destination, dest, list);
    // The switch comes last since copyFromStorage() reads from m_archive. It also happens when
    // single files failed; those are reported through the result and failedFiles().
    if (!copy && &destination != m_archive) {
        destination.addRef();
        m_archive->release();
        m_archive = &destination;
    }
    return d->failed.isEmpty();
}

void Project::saveFromMemory(Archive& destination, const QString& dest, bool copy,
                             QList<FileInfo>& list)
{
    const QString root = absolutePath();
    const int n = root.length();
    const QList<ProjectFile*> members = d->types.keys();
    for (ProjectFile* file : members) {
        // Whether the content lives in the project's own storage is decided before any
        // rebinding: a move out of a zip must write the unsaved changes, not copy the old ones.
        Archive* original = file->archive();
        bool candidate;
        if (copy) {
            // A copy writes from memory just what storage cannot supply: modified files and files
            // not stored yet. Unchanged ones are left for copyFromStorage().
            candidate = file->isModified() || !original->fileExists(file->fileName());
        } else {
            // Every member is rebound, including those skipped below. From here on, original
            // serves only for comparison with m_archive.
            file->bindArchive(destination);
            candidate = !(d->types.value(file) & (FileTypes(1) << Main));
        }
        const QString name = file->fileName();
        if (!candidate || original != m_archive || !isBelow(name, root))
            continue;
        int found = -1;
        for (int i = 0; i < list.size() && found < 0; ++i)
            if (name.endsWith(list.at(i).name))
                found = i;
        // For "/root/chars/kfm/a.snd" in "/root/chars/kfm" this gives "/a.snd"; joinPath() absorbs
        // the leading slash, so "out/" as dest and "chars/kfm" as base path lead to
        // "out/chars/kfm/a.snd".
        QString rel = name.mid(n);
        // Nothing is left when the file is named by the project folder itself; then the name comes
        // from the list entry, and without one the file is skipped.
        if (rel.isEmpty()) {
            if (found < 0)
                continue;
            rel = list.at(found).name;
        }
        // A file that cannot write itself stays in the list and is copied from storage.
        if (!file->canSave())
            continue;
        const QString target = joinPath(joinPath(dest, basePath()), rel);
        if (!file->toFile(destination, target, copy ? ProjectFile::CopyFlag : 0, nullptr))
            d->failed.append(target);
        // The entry goes even if the write failed, so that copyFromStorage() does not put the
        // older stored version in its place.
        if (found >= 0)
            list.removeAt(found);
    }
}

void Project::copyFromStorage(Archive& destination, const QString& dest,
                              const QList<FileInfo>& list)
{
    const QString root = absolutePath();
    for (const FileInfo& info : list) {
        // The name is resolved first, so that an entry such as "../common/hit.snd" shows its real
        // place outside the folder and is left uncopied.
        const QString src = m_archive->absoluteFileName(root + QLatin1Char('/') + info.name);
        if (!isBelow(src, root))
            continue;
        const QString target =
            destination.absoluteFileName(joinPath(joinPath(dest, basePath()), info.name));
        // A move within one archive to the same folder would copy the file onto itself.
        if (target == src && &destination == m_archive)
            continue;
        if (!copyFile(*m_archive, src, destination, target))
            d->failed.append(target);
    }
}

} // namespace KV
