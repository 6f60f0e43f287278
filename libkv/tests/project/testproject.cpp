/*
 * Loads small projects for the tests and keeps archives in memory. A definition file is read into
 * a TestFile, its [Files] section is parsed into member names and kinds, and the members found in
 * the archive are loaded and attached to the project. The main file's content therefore has to be
 * loaded before the list is asked for. The memory archive hands out buffers that reach its map
 * only when closed, which lets a failed write be dropped.
 */
#include "testproject.h"

#include "support/kvtest.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace KVTest {

// A failed open leaves content, name and counters as they were. With CopyFlag the content is still
// replaced, but the file keeps its own name.
bool TestFile::fromFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* job)
{
    QIODevice* device = archive.openFile(name, QIODevice::ReadOnly);
    if (!device)
        return false;
    content = device->readAll();
    archive.closeFile(device);
    modified = false;
    ++loads;
    if (!(flags & CopyFlag))
        m_name = name;
    KV::ProjectFile::fromFile(archive, name, flags, job);
    return true;
}

bool TestFile::toFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* job)
{
    QIODevice* device = archive.openFile(name, QIODevice::WriteOnly);
    if (!device)
        return false;
    // A short write is discarded rather than closed: closing would commit the partial data, as
    // MemoryArchive::closeFile does.
    if (device->write(content) != content.size()) {
        archive.discardFile(device);
        return false;
    }
    // Name and modified flag change only after a successful close, so a failed save still counts
    // as unsaved. A copy leaves both alone.
    if (!archive.closeFile(device))
        return false;
    if (!(flags & CopyFlag)) {
        m_name = name;
        modified = false;
    }
    KV::ProjectFile::toFile(archive, name, flags, job);
    return true;
}

// Compares case-sensitively, so fileList lowercases the key first. The prefix test takes numbered
// keys too: "st", "st0" and "stcommon" all give Scripts.
int kindOfKey(const QString& key)
{
    if (key == QLatin1String("sprite"))
        return KV::Project::Sprites;
    if (key == QLatin1String("sound"))
        return KV::Project::Sounds;
    if (key == QLatin1String("anim"))
        return KV::Project::Animations;
    if (key == QLatin1String("cmd") || key == QLatin1String("cns") || key.startsWith(QLatin1String("st")))
        return KV::Project::Scripts;
    return 5;
}

void TestProject::fileList(QList<FileInfo>& files) const
{
    // The cast needs a project whose main file is a TestFile, as open() creates it.
    const QString text = QString::fromLatin1(static_cast<TestFile*>(mainFile())->content);
    bool inFiles = false;
    QStringList seen;
    const QString folder = absolutePath();
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        // Comments go first, so a commented-out header or key is not seen: "anim = a.air ; old"
        // becomes "anim = a.air".
        line = line.section(QLatin1Char(';'), 0, 0).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inFiles = line.compare(QLatin1String("[Files]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inFiles || !line.contains(QLatin1Char('=')))
            continue;
        FileInfo info;
        info.type = kindOfKey(line.section(QLatin1Char('='), 0, 0).trimmed().toLower());
        // Takes everything after the first '=', so a name that contains '=' stays whole.
        info.name = line.section(QLatin1Char('='), 1).trimmed();
        // Like the engine: a name missing beside the definition falls back to the data folder.
        const QString fallback = parent()->basePath() + QStringLiteral("data/") + info.name;
        // The name is made relative because open() puts the project folder in front of every
        // listed name.
        if (!QFileInfo::exists(folder + QLatin1Char('/') + info.name) && QFileInfo::exists(fallback))
            info.name = KV::absolutePathToRelative(fallback, folder);
        // Compared after the fallback rewrite, so two keys that end at one file list it once, with
        // the kind of the first: "cns = a.cns" followed by "st = a.cns" gives one entry.
        if (seen.contains(info.name))
            continue;
        seen.append(info.name);
        files.append(info);
    }
}

TestProject* TestProject::open(KV::ParentProject* parent, const QString& path)
{
    KV::Archive& archive = *parent->archive();
    auto* main = new TestFile;
    if (!main->fromFile(archive, path, 0, nullptr)) {
        main->release();
        return nullptr;
    }
    auto* project = new TestProject(parent, main);
    const QString folder = project->absolutePath() + QLatin1Char('/');
    for (const FileInfo& info : project->memberFiles()) {
        const QString name = QDir::cleanPath(folder + info.name);
        // A listed file that does not exist stays in fileList but gets no TestFile.
        if (!archive.fileExists(name))
            continue;
        auto* file = new TestFile;
        file->fromFile(archive, name, 0, nullptr);
        project->addFile(file, info.type);
    }
    project->addToParent();
    return project;
}

FixtureCopy::FixtureCopy(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString source = fixturePath(folder);
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The rest of the path after the source folder is kept, so the copy has the same tree
            // below the temporary folder.
            const QString target = path(folder + file.mid(source.length()));
            // QFile::copy does not create missing folders.
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(file, target);
            // The copy takes over the permissions of its source, so a read-only fixture would
            // otherwise stay read-only.
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
}

QString FixtureCopy::path(const QString& relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
}

// Creates missing parent folders and truncates an existing file; the data is flushed when the
// QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

} // namespace KVTest

#include <QBuffer>

namespace KVTest {

// Folders exist only as parts of keys, so they are derived here: with "a/b.txt", "a/c/d" and
// "a/c/e", listing "a" gives "b.txt" and "c", the latter once. Name filters, type filters and
// sorting are ignored; the order is that of the map's keys.
QStringList MemoryArchive::entries(const QString& dir, QStringList, QDir::Filters, QDir::SortFlags) const
{
    QStringList names;
    const QString prefix = dir.endsWith(QLatin1Char('/')) || dir.isEmpty() ? dir : dir + QLatin1Char('/');
    for (const QString& file : files.keys())
        if (file.startsWith(prefix)) {
            const QString entry = file.mid(prefix.length()).section(QLatin1Char('/'), 0, 0);
            if (!names.contains(entry))
                names.append(entry);
        }
    return names;
}

QIODevice* MemoryArchive::openFile(const QString& file, QIODevice::OpenMode mode)
{
    const QString name = QDir::cleanPath(file);
    // Writing is refused only by a read-only archive, reading only when the name is missing. A
    // mode that includes writing starts with an empty buffer.
    if ((mode & QIODevice::WriteOnly) ? m_readOnly : !files.contains(name))
        return nullptr;
    auto* buffer = new QBuffer;
    // closeFile gets nothing but the device, so the object name carries the key to store under.
    buffer->setObjectName(name);
    // Must come before open(), since QBuffer ignores setData while it is open.
    if (!(mode & QIODevice::WriteOnly))
        buffer->setData(files.value(name));
    buffer->open(mode);
    return buffer;
}

// Takes only devices from openFile, and deletes them. Written data enters the map here, replacing
// an older entry.
bool MemoryArchive::closeFile(QIODevice* device)
{
    auto* buffer = static_cast<QBuffer*>(device);
    if (buffer->openMode() & QIODevice::WriteOnly)
        files.insert(buffer->objectName(), buffer->data());
    delete buffer;
    return true;
}

} // namespace KVTest

namespace KVTest {

QString TestEngine::queryString(StringType type, unsigned index) const
{
    if (type == CommentToken)
        return QStringLiteral("//");
    if (type == ExecutableName)
        return QStringLiteral("mugen.exe");
    if (type == ProjectTypeName && index == 0)
        return QStringLiteral("character");
    return QString();
}

ZipStandIn::~ZipStandIn()
{
    for (MemoryArchive* archive : made)
        archive->release();
}

KV::Archive* ZipStandIn::archive(const QString& path, bool readOnly) const
{
    auto* archive = new MemoryArchive(readOnly);
    // This reference belongs to the map and is given back in the destructor, so a test can still
    // look into the archive after its user has released it.
    archive->addRef();
    made.insert(path, archive);
    return archive;
}

} // namespace KVTest
