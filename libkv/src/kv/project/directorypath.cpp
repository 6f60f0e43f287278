/*
 * Lists a folder's contents through the archive its tree belongs to and turns them into child
 * nodes. The constructor and update() share one path: collect the wanted entries, then hand them
 * to updateNode(), which climbs to the root for the actual change. The path type decides whether
 * folders, files or both are listed.
 */
#include "directorypath.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"

#include <QFileSystemWatcher>

namespace KV {

namespace {
// Folders (or files), no symbolic links, readable, without "." and "..".
const QDir::Filters folderListing = QDir::Filters(0x6019);
const QDir::Filters fileListing = QDir::Filters(0x1a);
} // namespace

// The type and filters are set before the body because update() reads them, and the parent link
// already works for archive() and watcher(). Watching starts before the first listing, so a change
// between the two can still be noticed.
DirectoryPath::DirectoryPath(BasePath* parent, const QString& name, ParentProject::PathType type,
                             const QStringList& filters)
    : BasePath(parent, name), m_type(type), m_filters(filters)
{
    if (m_type == 0)
        return;
    if (isWatched())
        if (QFileSystemWatcher* folders = watcher())
            folders->addPath(absolutePath());
    update();
}

DirectoryPath::DirectoryPath(const QString& rootPath) : BasePath(nullptr, rootPath), m_type(0) {}

DirectoryPath::~DirectoryPath()
{
    if (m_type != 0 && isWatched())
        if (QFileSystemWatcher* folders = watcher())
            folders->removePath(absolutePath());
}

// Compares identity with the shared file system archive, since a file system watcher can only
// follow real folders.
bool DirectoryPath::isWatched() const
{
    return archive() == FileSystemArchive::instance();
}

bool DirectoryPath::isDirectory() const { return true; }

// A folder counts as a project when its parent is a folder node that lists folders; without such a
// parent the cast gives null and the answer is false.
bool DirectoryPath::isProject() const
{
    const auto* folder = dynamic_cast<const DirectoryPath*>(parentPath());
    return folder && (folder->m_type & ParentProject::ListFolders);
}

bool DirectoryPath::isFile() const { return false; }
ParentProject::PathType DirectoryPath::pathType() const { return m_type; }
const QStringList& DirectoryPath::filters() const { return m_filters; }

void DirectoryPath::update()
{
    // Without an archive the present children stay as they are.
    Archive* source = archive();
    if (!source)
        return;
    QList<ItemModelInfo<PathInfo>> wanted;
    const QString path = absolutePath();
    // Folders come before files. They are listed without the name filters, which apply to files
    // only, and get path type 0, so listing does not descend into them.
    if (m_type & ParentProject::ListFolders)
        for (const QString& name : source->entries(path, QStringList(), folderListing, QDir::SortFlags(0)))
            wanted.append({{}, PathInfo(name, 0, QStringList())});
    if (m_type & ParentProject::ListFiles)
        for (const QString& name : source->entries(path, m_filters, fileListing, QDir::SortFlags(0)))
            wanted.append({{}, PathInfo::file(PathInfo::PlainFile, name)});
    updateNode(this, wanted);
}

} // namespace KV
